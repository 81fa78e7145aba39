// Atlas pages: where images are packed, the border that repeats their edge, pages of their own
// for large images, and which pages need uploading again. Small pages keep it quick.
#include "platform/atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tarvolis::render {
namespace {

// An image whose every pixel differs from its neighbours and from other images' pixels.
std::vector<uint8_t> Image(int id, int w, int h) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      rgba.push_back(static_cast<uint8_t>(id));
      rgba.push_back(static_cast<uint8_t>(x));
      rgba.push_back(static_cast<uint8_t>(y));
      rgba.push_back(static_cast<uint8_t>(255 - id / 256));
    }
  return rgba;
}

uint32_t PixelOf(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

struct Added {
  AtlasSlot slot;
  std::vector<uint8_t> rgba;
};

// The slot holds the image exactly, and the ring of pixels around it the nearest edge pixel
// (corners included).
void ExpectImageWithBorder(const Atlas& atlas, const Added& a) {
  const AtlasSlot& s = a.slot;
  const AtlasPage& page = atlas.pages()[static_cast<size_t>(s.page)];
  int wrong = 0;
  for (int dy = -1; dy <= s.h; ++dy)
    for (int dx = -1; dx <= s.w; ++dx) {
      const int sx = std::clamp(dx, 0, s.w - 1), sy = std::clamp(dy, 0, s.h - 1);
      const uint32_t want = PixelOf(&a.rgba[(static_cast<size_t>(sy) * s.w + sx) * 4]);
      const uint32_t got = PixelOf(&page.rgba[(static_cast<size_t>(s.y + dy) * page.size.w + s.x + dx) * 4]);
      if (got != want && ++wrong <= 3) ADD_FAILURE() << "pixel " << dx << "," << dy << " of a " << s.w << "x" << s.h;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(Atlas, PacksManyImagesWithBordersThatNeverOverlap) {
  constexpr int kPage = 64, kLarge = 16;
  Atlas atlas(kPage, kLarge);
  std::mt19937 rng(3);
  std::vector<Added> added;
  for (int i = 0; i < 300; ++i) {
    int w = 1 + static_cast<int>(rng() % kLarge), h = 1 + static_cast<int>(rng() % kLarge);
    if (i % 37 == 5) w = kLarge + 1 + static_cast<int>(rng() % 30);  // one of its own now and then
    if (i % 41 == 9) h = kLarge + 1;
    Added a{{}, Image(i, w, h)};
    a.slot = atlas.Add(w, h, a.rgba.data());
    ASSERT_TRUE(a.slot.valid());
    ASSERT_EQ(a.slot.w, w);
    ASSERT_EQ(a.slot.h, h);
    added.push_back(std::move(a));
  }
  const auto& pages = atlas.pages();
  ASSERT_EQ(atlas.PageSizes().size(), pages.size());
  for (size_t p = 0; p < pages.size(); ++p) {
    EXPECT_EQ(atlas.PageSizes()[p].w, pages[p].size.w);
    EXPECT_EQ(atlas.PageSizes()[p].h, pages[p].size.h);
    EXPECT_EQ(pages[p].rgba.size(), static_cast<size_t>(pages[p].size.w) * pages[p].size.h * 4);
  }
  size_t shared = 0;
  for (const AtlasPage& p : pages) shared += p.size.w == kPage && p.size.h == kPage;
  EXPECT_GT(shared, 3u) << "the images fill several shared pages";

  for (size_t i = 0; i < added.size(); ++i) {
    const AtlasSlot& s = added[i].slot;
    SCOPED_TRACE("image " + std::to_string(i) + ", " + std::to_string(s.w) + "x" + std::to_string(s.h));
    ASSERT_LT(static_cast<size_t>(s.page), pages.size());
    const PageSize size = pages[static_cast<size_t>(s.page)].size;
    if (s.w > kLarge || s.h > kLarge) {
      EXPECT_EQ(size.w, s.w + 2);
      EXPECT_EQ(size.h, s.h + 2);
      EXPECT_EQ(s.x, 1);
      EXPECT_EQ(s.y, 1);
    } else {
      EXPECT_EQ(size.w, kPage);
      EXPECT_EQ(size.h, kPage);
    }
    // The slot and its border inside the page, clear of every other one on it.
    ASSERT_GE(s.x - 1, 0);
    ASSERT_GE(s.y - 1, 0);
    ASSERT_LE(s.x + s.w + 1, size.w);
    ASSERT_LE(s.y + s.h + 1, size.h);
    for (size_t k = i + 1; k < added.size(); ++k) {
      const AtlasSlot& o = added[k].slot;
      if (o.page != s.page) continue;
      const bool apart = s.x + s.w + 1 <= o.x - 1 || o.x + o.w + 1 <= s.x - 1 || s.y + s.h + 1 <= o.y - 1 ||
                         o.y + o.h + 1 <= s.y - 1;
      EXPECT_TRUE(apart) << "overlaps image " << k;
    }
    // Checked once all are in: no later image wrote over it.
    ExpectImageWithBorder(atlas, added[i]);
  }
}

TEST(Atlas, LargeImagesGetPagesOfTheirOwn) {
  struct Case {
    const char* name;
    int pageSize, largeImage, w, h;
    bool own;
  };
  const Case cases[] = {
      {"wider than large", 64, 16, 17, 4, true},
      {"taller than large", 64, 16, 4, 17, true},
      {"as large as large", 64, 16, 16, 16, false},
      {"with its border wider than a page", 16, 64, 15, 3, true},
      {"with its border as wide as a page", 16, 64, 14, 3, false},
      {"with its border taller than a page", 16, 64, 3, 15, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Atlas atlas(c.pageSize, c.largeImage);
    const Added first{atlas.Add(1, 1, Image(1, 1, 1).data()), Image(1, 1, 1)};
    Added a{{}, Image(2, c.w, c.h)};
    a.slot = atlas.Add(c.w, c.h, a.rgba.data());
    ASSERT_TRUE(a.slot.valid());
    const PageSize size = atlas.pages()[static_cast<size_t>(a.slot.page)].size;
    if (c.own) {
      EXPECT_NE(a.slot.page, first.slot.page);
      EXPECT_EQ(size.w, c.w + 2);
      EXPECT_EQ(size.h, c.h + 2);
      EXPECT_EQ(a.slot.x, 1);
      EXPECT_EQ(a.slot.y, 1);
    } else {
      EXPECT_EQ(a.slot.page, first.slot.page);
    }
    // A small image after it goes to a shared page, never onto a page of its own.
    const Added next{atlas.Add(2, 2, Image(3, 2, 2).data()), Image(3, 2, 2)};
    ASSERT_TRUE(next.slot.valid());
    EXPECT_EQ(atlas.pages()[static_cast<size_t>(next.slot.page)].size.w, c.pageSize);
    ExpectImageWithBorder(atlas, first);
    ExpectImageWithBorder(atlas, a);
    ExpectImageWithBorder(atlas, next);
  }
}

TEST(Atlas, EmptyImagesGetNoSlot) {
  Atlas atlas(64, 16);
  const std::vector<uint8_t> px = Image(1, 4, 4);
  EXPECT_FALSE(atlas.Add(0, 4, px.data()).valid());
  EXPECT_FALSE(atlas.Add(4, 0, px.data()).valid());
  EXPECT_FALSE(atlas.Add(-1, 4, px.data()).valid());
  EXPECT_FALSE(atlas.Add(4, -3, px.data()).valid());
  EXPECT_FALSE(atlas.Add(4, 4, nullptr).valid());
  EXPECT_FALSE(atlas.Add(100, 100, nullptr).valid());
  EXPECT_TRUE(atlas.pages().empty());
  EXPECT_TRUE(atlas.PageSizes().empty());
}

TEST(Atlas, PagesWrittenToAreDirty) {
  Atlas atlas(64, 16);
  const std::vector<uint8_t> px = Image(1, 30, 30);
  const AtlasSlot a = atlas.Add(10, 10, px.data());
  const AtlasSlot own = atlas.Add(30, 30, px.data());
  ASSERT_TRUE(a.valid() && own.valid());
  ASSERT_NE(a.page, own.page);
  for (const AtlasPage& p : atlas.pages()) EXPECT_TRUE(p.dirty) << "new pages are uploaded";
  const auto clean = [&] {
    for (AtlasPage& p : atlas.pages()) p.dirty = false;
  };
  const auto dirty = [&](int page) { return atlas.pages()[static_cast<size_t>(page)].dirty; };

  clean();
  const AtlasSlot b = atlas.Add(5, 5, px.data());
  ASSERT_EQ(b.page, a.page);
  EXPECT_TRUE(dirty(a.page));
  EXPECT_FALSE(dirty(own.page));

  clean();
  const AtlasSlot own2 = atlas.Add(20, 3, px.data());
  EXPECT_TRUE(dirty(own2.page));
  EXPECT_FALSE(dirty(a.page));
  EXPECT_FALSE(dirty(own.page));

  clean();
  EXPECT_FALSE(atlas.Add(0, 0, px.data()).valid());
  for (const AtlasPage& p : atlas.pages()) EXPECT_FALSE(p.dirty) << "nothing was written";
  atlas.MarkAllDirty();
  for (const AtlasPage& p : atlas.pages()) EXPECT_TRUE(p.dirty);
}

}  // namespace
}  // namespace tarvolis::render
