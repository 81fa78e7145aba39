/*
 * Checks that pixmaps come back unchanged from PNG encoding, in memory and through a file, and
 * that bad input is reported by an empty result or false.
 */
#include "platform/png_codec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

// Appends the pixels row by row, four bytes each; pixel (2, 1) is 14, 11, 3, 253. The channels
// differ and alpha varies with x, so swapped channels, mixed-up rows or lost transparency would
// show in a comparison.
Pixmap Gradient(int w, int h) {
  Pixmap p;
  p.width = w;
  p.height = h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      p.rgba.insert(p.rgba.end(), {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 11),
                                   static_cast<uint8_t>(x ^ y), static_cast<uint8_t>(255 - x)});
    }
  }
  return p;
}

TEST(PngCodec, EncodeDecodeKeepsEveryPixel) {
  Pixmap src = Gradient(37, 21);
  // The level may change the size of the PNG but not its pixels.
  for (int level : {0, 5, 9}) {
    std::vector<uint8_t> png = EncodePng(src, level);
    ASSERT_FALSE(png.empty());
    Pixmap back = DecodePng(png);
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 21);
    EXPECT_EQ(back.rgba, src.rgba);
  }
}

TEST(PngCodec, BadInputDecodesToNothing) {
  std::vector<uint8_t> png = EncodePng(Gradient(16, 16), 5);
  // Keeps the cuts below within the data, and the half longer than the header.
  ASSERT_GT(png.size(), 40u);
  const std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  // Eight bytes hold the PNG signature alone, with no chunk after it.
  const std::vector<uint8_t> headerOnly(png.begin(), png.begin() + 8);
  std::vector<uint8_t> corrupt = png;
  corrupt[corrupt.size() / 2] ^= 0xFF;  // breaks the image data's checksum
  const std::vector<uint8_t> notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
  // A braced list needs one element type, so the pointer to the non-const corrupt is cast to match
  // the others.
  for (const std::vector<uint8_t>* bytes : {&truncated, &headerOnly, static_cast<const std::vector<uint8_t>*>(&corrupt), &notPng}) {
    EXPECT_TRUE(DecodePng(*bytes).empty());
  }
  EXPECT_TRUE(DecodePng({}).empty());
}

TEST(PngCodec, EncodeRefusesInconsistentPixmaps) {
  Pixmap p = Gradient(4, 4);
  // A 4 x 4 pixmap needs 64 bytes; 63 no longer fit its width and height.
  p.rgba.pop_back();
  EXPECT_TRUE(EncodePng(p, 5).empty());
  EXPECT_TRUE(EncodePng(Pixmap{}, 5).empty());
}

TEST(PngCodec, WriteFileProducesADecodablePng) {
  test::TempFolder dir;
  Pixmap src = Gradient(8, 3);
  ASSERT_TRUE(WritePngFile(src, dir / "a.png", 5));
  std::ifstream in(dir / "a.png", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(DecodePng(bytes).rgba, src.rgba);
  // The folder does not exist, and writing does not create it.
  EXPECT_FALSE(WritePngFile(src, dir / "missing/a.png", 5));
}

}  // namespace
}  // namespace tarvolis
