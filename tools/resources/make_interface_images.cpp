// Draws the interface images of the main screen and writes them as PNG files:
//   make_interface_images OUTPUT_FOLDER
// Every image is white or grey on transparency, so that the drawing colour tints it. Shapes are
// antialiased by 4 x 4 supersampling.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/png_codec.h"

using tarvolis::Pixmap;

namespace {

// Coverage of a shape: returns the grey level (0-255) at a point, or a negative value outside.
using Shape = std::function<int(double x, double y)>;

Pixmap Render(int w, int h, const Shape& shape) {
  Pixmap img;
  img.width = w;
  img.height = h;
  img.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  constexpr int kSub = 4;
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) {
      int covered = 0;
      int greySum = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          int g = shape(px + (sx + 0.5) / kSub, py + (sy + 0.5) / kSub);
          if (g >= 0) {
            ++covered;
            greySum += g;
          }
        }
      }
      uint8_t* p = &img.rgba[(static_cast<size_t>(py) * w + px) * 4];
      if (covered > 0) {
        uint8_t grey = static_cast<uint8_t>(greySum / covered);
        p[0] = p[1] = p[2] = grey;
        p[3] = static_cast<uint8_t>(covered * 255 / (kSub * kSub));
      }
    }
  }
  return img;
}

// A 3 x 5 pixel font for the few letters the badge needs.
bool GlyphPixel(char c, int x, int y) {
  static const char* kA[5] = {"###", "#.#", "###", "#.#", "#.#"};
  static const char* kR[5] = {"##.", "#.#", "##.", "#.#", "#.#"};
  static const char* kP[5] = {"###", "#.#", "###", "#..", "#.."};
  const char** g = c == 'A' ? kA : c == 'R' ? kR : kP;
  return x >= 0 && x < 3 && y >= 0 && y < 5 && g[y][x] == '#';
}

// Pending mark: a right triangle filling the top-right corner (20 x 20).
int Corner(double x, double y) { return x >= y ? 255 : -1; }

// Hover pointer: a triangle pointing down (16 x 8).
int Pointer(double x, double y) { return std::fabs(x - 8.0) <= 8.0 - y ? 255 : -1; }

// Empty slot: a rounded dashed frame with a faint plus sign in the middle (46 x 62).
int EmptySlot(double x, double y) {
  const double w = 46, h = 62, r = 6, t = 1.5;
  double cx = std::fmin(std::fmax(x, r), w - r), cy = std::fmin(std::fmax(y, r), h - r);
  double d = std::hypot(x - cx, y - cy);  // distance outside the inner rectangle
  bool inBody = d <= r;
  bool onFrame = inBody && d >= r - t;
  bool dash = std::fmod(x + y, 8.0) < 5.0;
  if (onFrame && dash) return 150;
  bool plus = (std::fabs(x - w / 2) < 1.0 && std::fabs(y - h / 2) < 7.0) ||
              (std::fabs(y - h / 2) < 1.0 && std::fabs(x - w / 2) < 7.0);
  return plus ? 110 : -1;
}

// Untrusted mark: a white disc with a dark exclamation mark (12 x 12).
int Untrusted(double x, double y) {
  double d = std::hypot(x - 6.0, y - 6.0);
  if (d > 6.0) return -1;
  bool bar = std::fabs(x - 6.0) < 1.0 && y > 2.0 && y < 7.5;
  bool dot = std::hypot(x - 6.0, y - 9.2) < 1.1;
  return bar || dot ? 40 : 255;
}

// ARP badge: a rounded grey plate with the letters in white (18 x 18).
int ArpBadge(double x, double y) {
  const double w = 18, h = 18, r = 3;
  double cx = std::fmin(std::fmax(x, r), w - r), cy = std::fmin(std::fmax(y, r), h - r);
  if (std::hypot(x - cx, y - cy) > r) return -1;
  int px = static_cast<int>(x), py = static_cast<int>(y);
  const char* word = "ARP";
  for (int i = 0; i < 3; ++i) {
    if (GlyphPixel(word[i], px - (2 + i * 5), py - 7)) return 255;
  }
  return 120;
}

// Truncation arrow: a small triangle pointing right (4 x 7).
int Arrow(double x, double y) { return std::fabs(y - 3.5) <= 3.5 * (1.0 - x / 4.0) ? 255 : -1; }

struct ImageSpec {
  const char* file;
  int w, h;
  int (*shape)(double, double);
};

constexpr ImageSpec kImages[] = {
    {"angolino.png", 20, 20, Corner},      {"triangolino2.png", 16, 8, Pointer},
    {"vuoto.png", 46, 62, EmptySlot},      {"untrusted.png", 12, 12, Untrusted},
    {"arp.png", 18, 18, ArpBadge},         {"freccia.png", 4, 7, Arrow},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  for (const ImageSpec& spec : kImages) {
    std::string path = std::string(argv[1]) + "/" + spec.file;
    if (!tarvolis::WritePngFile(Render(spec.w, spec.h, spec.shape), path, 9)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
