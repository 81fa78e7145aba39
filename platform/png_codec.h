// PNG decoding and encoding through libpng, independent of the window: RGBA pixels in memory.
//
// Provides: decoding any PNG (palette, grey, 16-bit, interlaced) to 8-bit RGBA and writing RGBA
// pixels as a PNG file at a given zlib level. Used by the renderer, the screenshot and the
// resource generators. Leaves out: other formats, colour management, metadata.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvolis {

// 8-bit RGBA pixels, rows top to bottom, width * height * 4 bytes. Empty (0 x 0) on failure.
struct Pixmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Decodes PNG bytes; an empty pixmap for anything that is not a whole valid PNG.
Pixmap DecodePng(std::span<const uint8_t> png);
// Encodes to PNG bytes in memory with the given zlib compression level (0-9); empty on failure.
std::vector<uint8_t> EncodePng(const Pixmap& image, int level);
// Writes the pixmap as a PNG file (every write and the close checked); false on failure.
bool WritePngFile(const Pixmap& image, const std::string& path, int level);

}  // namespace tarvolis
