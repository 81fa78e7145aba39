// Shelf packing of atlas pages.
#include "platform/atlas.h"

#include <algorithm>
#include <cstring>

namespace tarvolis::render {
namespace {

// Copies w x h pixels into the page at (x, y) and repeats their edge one pixel outwards.
void CopyWithBorder(AtlasPage& p, int x, int y, int w, int h, const uint8_t* rgba) {
  for (int row = -1; row <= h; ++row) {
    const int srcRow = std::clamp(row, 0, h - 1);
    const int dy = y + row;
    if (dy < 0 || dy >= p.size.h) continue;
    for (int col = -1; col <= w; ++col) {
      const int srcCol = std::clamp(col, 0, w - 1);
      const int dx = x + col;
      if (dx < 0 || dx >= p.size.w) continue;
      std::memcpy(&p.rgba[(static_cast<size_t>(dy) * p.size.w + dx) * 4],
                  rgba + (static_cast<size_t>(srcRow) * w + srcCol) * 4, 4);
    }
  }
  p.dirty = true;
}

// Places a w x h slot and its border on the page's shelves; false when it has no room.
bool PlaceOnShelf(AtlasPage& p, int w, int h, int& x, int& y) {
  const int pw = w + 2, ph = h + 2;  // one pixel of border on each side
  if (p.cursorX + pw > p.size.w) {
    p.shelfY += p.shelfH;
    p.shelfH = 0;
    p.cursorX = 0;
  }
  if (p.shelfY + ph > p.size.h || pw > p.size.w) return false;
  x = p.cursorX + 1;
  y = p.shelfY + 1;
  p.cursorX += pw;
  p.shelfH = std::max(p.shelfH, ph);
  return true;
}

}  // namespace

int Atlas::NewPage(int w, int h) {
  AtlasPage p;
  p.size = {w, h};
  p.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  pages_.push_back(std::move(p));
  sizes_.push_back({w, h});
  return static_cast<int>(pages_.size()) - 1;
}

AtlasSlot Atlas::Add(int w, int h, const uint8_t* rgba) {
  AtlasSlot slot;
  if (w <= 0 || h <= 0 || !rgba) return slot;
  int page = -1, x = 0, y = 0;
  if (w > largeImage_ || h > largeImage_ || w + 2 > pageSize_ || h + 2 > pageSize_) {
    page = NewPage(w + 2, h + 2);
    x = y = 1;
  } else {
    for (size_t i = 0; i < pages_.size() && page < 0; ++i) {
      AtlasPage& p = pages_[i];
      if (p.size.w == pageSize_ && p.size.h == pageSize_ && PlaceOnShelf(p, w, h, x, y)) page = static_cast<int>(i);
    }
    if (page < 0) {
      page = NewPage(pageSize_, pageSize_);
      PlaceOnShelf(pages_[static_cast<size_t>(page)], w, h, x, y);
    }
  }
  CopyWithBorder(pages_[static_cast<size_t>(page)], x, y, w, h, rgba);
  slot.page = page;
  slot.x = x;
  slot.y = y;
  slot.w = w;
  slot.h = h;
  return slot;
}

void Atlas::MarkAllDirty() {
  for (AtlasPage& p : pages_) p.dirty = true;
}

}  // namespace tarvolis::render
