/*
 * Draws greyscale images and combines them on colour sheets. A shape is a bounding box plus an
 * inside test, in units of which 100 span the current square; Paint and Cut sample that test and
 * blend the result into a tone and an alpha plane. Text comes from FreeType through one face
 * shared by all canvases, so LoadFont must succeed first. FillPixels, Blit and Label write a
 * separate RGB plane, and once it exists Rgba returns that plane alone, fully opaque.
 */
#include "tools/icons/canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/png_codec.h"

namespace icons {
namespace {

// Gives 16 samples per pixel, so coverage moves in steps of 1/16: 8 hits make 0.5.
constexpr int kSamples = 4;  // per axis
constexpr double kPi = 3.14159265358979323846;
// Cap height of DejaVu Sans as a share of the pixel size.
constexpr double kCapShare = 0.73;

FT_Library g_library = nullptr;
// The pixel size is state of this shared face, so drawing and measuring each set it again.
FT_Face g_face = nullptr;

double DistanceToSegment(double px, double py, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double len2 = dx * dx + dy * dy;
  // A segment of zero length keeps t at 0, which measures the distance to its one point. Clamping
  // t is what gives Line its round ends.
  double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

Shape Rect(double x, double y, double w, double h, double radius) {
  radius = std::min({radius, w / 2, h / 2});
  return {x, y, x + w, y + h, [=](double px, double py) {
            if (px < x || px > x + w || py < y || py > y + h) return false;
            // The nearest point of the rectangle shrunk by the radius. Only near the corners do
            // both dx and dy differ from 0, so only the corners are rounded.
            const double cx = std::clamp(px, x + radius, x + w - radius);
            const double cy = std::clamp(py, y + radius, y + h - radius);
            const double dx = px - cx, dy = py - cy;
            return dx * dx + dy * dy <= radius * radius;
          }};
}

Shape Circle(double cx, double cy, double r) { return Ellipse(cx, cy, r, r); }

Shape Ellipse(double cx, double cy, double rx, double ry) {
  return {cx - rx, cy - ry, cx + rx, cy + ry, [=](double px, double py) {
            const double dx = (px - cx) / rx, dy = (py - cy) / ry;
            return dx * dx + dy * dy <= 1.0;
          }};
}

Shape Arc(double cx, double cy, double r, double width, double a0, double a1) {
  const double outer = r + width / 2, inner = r - width / 2;
  const bool full = a1 - a0 >= 360;
  return {cx - outer, cy - outer, cx + outer, cy + outer, [=](double px, double py) {
            const double dx = px - cx, dy = py - cy;
            const double d2 = dx * dx + dy * dy;
            if (d2 > outer * outer || d2 < inner * inner) return false;
            if (full) return true;
            // atan2 gives -180 to 180, so the angle is brought into [a0, a0 + 360) before it is
            // compared with a1. For an arc from 300 to 400, 30 becomes 390 and is inside.
            double a = std::atan2(dy, dx) * 180 / kPi;
            while (a < a0) a += 360;
            while (a >= a0 + 360) a -= 360;
            return a <= a1;
          }};
}

Shape Line(double x0, double y0, double x1, double y1, double width) {
  const double h = width / 2;
  return {std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h,
          [=](double px, double py) { return DistanceToSegment(px, py, x0, y0, x1, y1) <= h; }};
}

Shape Polygon(std::vector<Point> points) {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const Point& p : points) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1, y1, [points = std::move(points)](double px, double py) {
            bool in = false;
            for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
              const Point& a = points[i];
              const Point& b = points[j];
              // Counts the edges crossed to the right of the point; an odd count is inside.
              // Comparing with > at both ends puts a vertex level with the point on one side and
              // skips horizontal edges, so the division by b.y - a.y never meets 0.
              if ((a.y > py) != (b.y > py) &&
                  px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) {
                in = !in;
              }
            }
            return in;
          }};
}

Shape Grow(const Shape& shape, double d) {
  // Inside when any of 16 points on a circle of radius d (or the centre) is inside.
  return {shape.x0 - d, shape.y0 - d, shape.x1 + d, shape.y1 + d,
          [inside = shape.inside, d](double px, double py) {
            if (inside(px, py)) return true;
            for (int k = 0; k < 16; ++k) {
              const double a = k * kPi / 8;
              if (inside(px + d * std::cos(a), py + d * std::sin(a))) return true;
            }
            return false;
          }};
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), tone_(width * height, 0.0), alpha_(width * height, 0.0) {
  // The default square has the shorter side: on 200 x 100 pixels one unit is one pixel and the
  // square fills the left half.
  Place(0, 0, std::min(width, height));
}

Canvas Canvas::FromPixmap(int width, int height, const std::vector<uint8_t>& rgba) {
  Canvas canvas(width, height);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    // Only the brightest channel is kept, so colour is lost: (200, 50, 0) becomes tone 200 / 255,
    // about 0.78.
    canvas.tone_[i] = std::max({rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]}) / 255.0;
    canvas.alpha_[i] = rgba[i * 4 + 3] / 255.0;
  }
  return canvas;
}

void Canvas::Place(double x, double y, double size) {
  ox_ = x;
  oy_ = y;
  scale_ = size / 100.0;
}

void Canvas::Zoom(double bx, double by, double bsize) {
  // The offsets need the old scale, so scale_ changes last. After Place(0, 0, 200), Zoom(50, 50,
  // 50) moves the origin to (100, 100) and the scale from 2 to 1. Zooms build on each other until
  // Place sets all three values afresh.
  ox_ += bx * scale_;
  oy_ += by * scale_;
  scale_ *= bsize / 100.0;
}

void Canvas::Paint(const Shape& shape, double tone) { Apply(shape, tone, false); }
void Canvas::Cut(const Shape& shape) { Apply(shape, 0, true); }

void Canvas::Apply(const Shape& shape, double tone, bool cut) {
  // Pixels beyond the shape's box and a small margin are not sampled, so the box must hold the
  // whole shape.
  const int px0 = std::max(0, static_cast<int>(std::floor(ox_ + shape.x0 * scale_)) - 1);
  const int py0 = std::max(0, static_cast<int>(std::floor(oy_ + shape.y0 * scale_)) - 1);
  const int px1 = std::min(width_ - 1, static_cast<int>(std::ceil(ox_ + shape.x1 * scale_)) + 1);
  const int py1 = std::min(height_ - 1, static_cast<int>(std::ceil(oy_ + shape.y1 * scale_)) + 1);
  for (int py = py0; py <= py1; ++py) {
    for (int px = px0; px <= px1; ++px) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples - ox_) / scale_;
          const double y = (py + (sy + 0.5) / kSamples - oy_) / scale_;
          if (shape.inside(x, y)) ++hits;
        }
      }
      if (hits > 0) Composite(px, py, hits / double(kSamples * kSamples), tone, cut);
    }
  }
}

void Canvas::Composite(int px, int py, double coverage, double tone, bool cut) {
  // Glyph pixels arrive here unclipped, so text may run over the edge of the canvas.
  if (px < 0 || py < 0 || px >= width_ || py >= height_) return;
  const size_t i = static_cast<size_t>(py) * width_ + px;
  if (cut) {
    // A cut lowers alpha and leaves the tone: alpha 0.8 at coverage 0.5 becomes 0.4.
    alpha_[i] *= 1.0 - coverage;
    return;
  }
  const double a = coverage + alpha_[i] * (1.0 - coverage);
  if (a <= 0) return;
  // Tone is stored without alpha multiplied in, hence the division. Tone 0 at coverage 0.5 over
  // tone 1 with alpha 0.5 gives alpha 0.75 and tone 0.25 / 0.75, about 0.33.
  tone_[i] = (tone * coverage + tone_[i] * alpha_[i] * (1.0 - coverage)) / a;
  alpha_[i] = a;
}

void Canvas::DrawGlyphs(const std::string& text, double left, double baseline, double pixel_height,
                        const std::function<void(int, int, double)>& put) {
  if (g_face == nullptr) return;
  FT_Set_Pixel_Sizes(g_face, 0, static_cast<FT_UInt>(std::max(1.0, std::round(pixel_height))));
  double pen = left;
  for (unsigned char ch : text) {
    if (FT_Load_Char(g_face, ch, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = g_face->glyph;
    const int gx = static_cast<int>(std::round(pen)) + g->bitmap_left;
    const int gy = static_cast<int>(std::round(baseline)) - g->bitmap_top;
    for (unsigned row = 0; row < g->bitmap.rows; ++row) {
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        const uint8_t v = g->bitmap.buffer[row * g->bitmap.pitch + col];
        if (v != 0) put(gx + static_cast<int>(col), gy + static_cast<int>(row), v / 255.0);
      }
    }
    // The advance is in 1/64 pixel: 640 moves the pen by 10.
    pen += g->advance.x / 64.0;
  }
}

namespace {

double TextWidth(const std::string& text, double pixel_height) {
  if (g_face == nullptr) return 0;
  FT_Set_Pixel_Sizes(g_face, 0, static_cast<FT_UInt>(std::max(1.0, std::round(pixel_height))));
  double w = 0;
  for (unsigned char ch : text) {
    // Skips a glyph that fails to load just as DrawGlyphs does, so the width matches what is drawn
    // and centring holds.
    if (FT_Load_Char(g_face, ch, FT_LOAD_DEFAULT) == 0) w += g_face->glyph->advance.x / 64.0;
  }
  return w;
}

}  // namespace

void Canvas::Text(const std::string& text, double cx, double cy, double height, double tone,
                  bool cut) {
  // The height is that of a capital letter in units, and cy is its middle. At scale 1 a height of
  // 73 asks for a pixel size of 100 and puts the baseline 36.5 below cy.
  const double cap = height * scale_;
  const double pixel_height = cap / kCapShare;
  const double width = TextWidth(text, pixel_height);
  const double left = ox_ + cx * scale_ - width / 2;
  const double baseline = oy_ + cy * scale_ + cap / 2;
  DrawGlyphs(text, left, baseline, pixel_height,
             [&](int x, int y, double c) { Composite(x, y, c, tone, cut); });
}

void Canvas::FillPixels(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  if (rgb_.empty()) rgb_.assign(static_cast<size_t>(width_) * height_ * 3, 0);
  for (int py = std::max(0, y); py < std::min(height_, y + h); ++py) {
    for (int px = std::max(0, x); px < std::min(width_, x + w); ++px) {
      uint8_t* p = &rgb_[(static_cast<size_t>(py) * width_ + px) * 3];
      p[0] = r;
      p[1] = g;
      p[2] = b;
    }
  }
}

void Canvas::Blit(const Canvas& other, int x, int y, int zoom) {
  if (rgb_.empty()) FillPixels(0, 0, width_, height_, 0, 0, 0);
  for (int py = 0; py < other.height_ * zoom; ++py) {
    for (int px = 0; px < other.width_ * zoom; ++px) {
      const int tx = x + px, ty = y + py;
      if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
      // Each source pixel becomes a block of zoom x zoom pixels. Only the tone and alpha of the
      // other canvas are read, not its RGB plane.
      const size_t s = static_cast<size_t>(py / zoom) * other.width_ + px / zoom;
      const double a = other.alpha_[s];
      const double v = other.tone_[s] * 255.0;
      uint8_t* p = &rgb_[(static_cast<size_t>(ty) * width_ + tx) * 3];
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::lround(v * a + p[k] * (1 - a)));
    }
  }
}

void Canvas::Label(const std::string& text, int cx, int top, int pixel_height, uint8_t r,
                   uint8_t g, uint8_t b) {
  if (rgb_.empty()) FillPixels(0, 0, width_, height_, 0, 0, 0);
  const double width = TextWidth(text, pixel_height);
  // Capitals begin at top: with a pixel height of 20 the baseline lies 14.6 below it.
  const double baseline = top + pixel_height * kCapShare;
  const uint8_t colour[3] = {r, g, b};
  DrawGlyphs(text, cx - width / 2, baseline, pixel_height, [&](int x, int y, double c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::lround(colour[k] * c + p[k] * (1 - c)));
  });
}

std::vector<uint8_t> Canvas::Rgba() const {
  std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
  for (size_t i = 0; i < static_cast<size_t>(width_) * height_; ++i) {
    if (!rgb_.empty()) {
      out[i * 4 + 0] = rgb_[i * 3 + 0];
      out[i * 4 + 1] = rgb_[i * 3 + 1];
      out[i * 4 + 2] = rgb_[i * 3 + 2];
      out[i * 4 + 3] = 255;
      continue;
    }
    const uint8_t v = static_cast<uint8_t>(std::lround(std::clamp(tone_[i], 0.0, 1.0) * 255));
    out[i * 4 + 0] = v;
    out[i * 4 + 1] = v;
    out[i * 4 + 2] = v;
    out[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(alpha_[i], 0.0, 1.0) * 255));
  }
  return out;
}

bool Canvas::WritePng(const std::string& path) const {
  tarvolis::Pixmap image;
  image.width = width_;
  image.height = height_;
  image.rgba = Rgba();
  return tarvolis::WritePngFile(image, path, 9);
}

bool LoadFont(const std::string& path) {
  // The library is started once and kept; a later call opens another face, which text on every
  // canvas uses from then on.
  if (g_library == nullptr && FT_Init_FreeType(&g_library) != 0) return false;
  return FT_New_Face(g_library, path.c_str(), 0, &g_face) == 0;
}

}  // namespace icons
