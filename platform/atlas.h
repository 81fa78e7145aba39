// Atlas pages: every image and glyph is copied into shared RGBA pages, packed on shelves, so that
// a frame is drawn with very few texture switches. The CPU side only: the pixels of each page and
// whether they changed since they were last uploaded (gl_draw.h uploads them).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/frame_vertices.h"
#include "platform/render_backend.h"

namespace tarvolis::render {

struct AtlasPage {
  PageSize size;
  std::vector<uint8_t> rgba;  // size.w x size.h pixels, rows from the top
  bool dirty = true;          // the pixels changed since the last upload
  // Shelf packing: shelves fill the page from the top, each as high as its highest slot.
  int shelfY = 0, shelfH = 0, cursorX = 0;
};

class Atlas {
 public:
  // Pages of pageSize x pageSize texels; images larger than largeImage in either direction get a
  // page of their own.
  explicit Atlas(int pageSize = 1024, int largeImage = 256) : pageSize_(pageSize), largeImage_(largeImage) {}

  // Copies w x h RGBA pixels into a page with a border of one pixel around them that repeats
  // their edge, so that linear filtering at the edges samples the image itself (as
  // clamp-to-edge would). An invalid slot for an empty image.
  AtlasSlot Add(int w, int h, const uint8_t* rgba);

  std::vector<AtlasPage>& pages() { return pages_; }
  const std::vector<AtlasPage>& pages() const { return pages_; }
  std::span<const PageSize> PageSizes() const { return sizes_; }
  // Every page to be uploaded again (a new context has none of them).
  void MarkAllDirty();

 private:
  int NewPage(int w, int h);

  int pageSize_, largeImage_;
  std::vector<AtlasPage> pages_;
  std::vector<PageSize> sizes_;  // each page's, for the vertex builders
};

}  // namespace tarvolis::render
