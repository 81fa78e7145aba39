// PNG through libpng's simplified API: decode anything to RGBA, encode RGBA at a zlib level.
#include "platform/png_codec.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace tarvolis {
namespace {

// Pixels the decoder accepts at most (16384 x 16384): a bound against absurd headers.
constexpr uint64_t kMaxPixels = 16384ull * 16384ull;

}  // namespace

// Fills the result only after the last step has succeeded, so each early return hands back an
// empty pixmap.
Pixmap DecodePng(std::span<const uint8_t> png) {
  Pixmap out;
  // The length is tested first so that the signature check never reads past a short input.
  if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0) return out;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return out;
  // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32. At the limit the
  // RGBA buffer is 16384 * 16384 * 4 bytes, exactly 1 GiB.
  if (image.width == 0 || image.height == 0 ||
      static_cast<uint64_t>(image.width) * image.height > kMaxPixels) {
    png_image_free(&image);
    return out;
  }
  // Must follow the begin call, which stores the file's own format here; replacing it asks libpng
  // to convert. PNG_IMAGE_SIZE below depends on it as well.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return out;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba = std::move(pixels);
  return out;
}

namespace {

struct PngWriteState {
  std::vector<uint8_t>* bytes;
};

// libpng calls this for each piece of output; the pointer given to png_set_write_fn leads back to
// the byte vector.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
  state->bytes->insert(state->bytes->end(), data, data + length);
}

// An explicit empty function is needed: given null, libpng falls back to its default flush, which
// treats the state pointer as a FILE.
void NoFlush(png_structp) {}

}  // namespace

std::vector<uint8_t> EncodePng(const Pixmap& image, int level) {
  std::vector<uint8_t> bytes;
  // The row pointers below trust width and height, so the buffer must match them exactly: 2 x 3
  // pixels need 24 bytes.
  if (image.empty() ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    return bytes;
  }
  // The full API, because the simplified writer has no compression-level setting.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return bytes;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return bytes;
  }
  PngWriteState state{&bytes};
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    rows[static_cast<size_t>(y)] =
        const_cast<png_bytep>(image.rgba.data() + static_cast<size_t>(y) * image.width * 4);
  }
  // libpng's default error handler jumps back here. The vectors are declared above so that the
  // jump skips no destructor, and half-written output is cleared to signal failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    bytes.clear();
    return bytes;
  }
  png_set_write_fn(png, &state, AppendBytes, NoFlush);
  // Clamps the level to 0..9: -1 becomes 0 and 12 becomes 9.
  png_set_compression_level(png, level < 0 ? 0 : (level > 9 ? 9 : level));
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

bool WritePngFile(const Pixmap& image, const std::string& path, int level) {
  // Encoding comes before fopen, so a failed encode leaves an existing file untouched.
  std::vector<uint8_t> bytes = EncodePng(image, level);
  if (bytes.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs even after a short write. Buffered data may fail only at
  // this point, so its result counts too.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace tarvolis
