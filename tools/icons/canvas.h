// A small antialiased canvas for drawing pictograms with filled shapes.
//
// Pixels hold a grey tone and an alpha, so the icons are light drawings on transparency that the
// program tints with its drawing colour. Shapes are given in design units: a box of 100 x 100
// mapped onto a pixel rectangle by Place(); every pixel is sampled 4 x 4 times for its coverage.
// Paint() lays a tone over what is there; Cut() makes the shape transparent again, which draws
// holes (screens, windows) and the gaps that separate overlapping objects.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace icons {

// White and the grey of secondary details (both tinted by the drawing colour).
inline constexpr double kWhite = 1.0;
inline constexpr double kGrey = 0.62;

struct Point {
  double x;
  double y;
};

// A filled shape in design units: its bounding box and an inside test.
struct Shape {
  double x0, y0, x1, y1;
  std::function<bool(double, double)> inside;
};

Shape Rect(double x, double y, double w, double h, double radius = 0);
Shape Circle(double cx, double cy, double r);
Shape Ellipse(double cx, double cy, double rx, double ry);
// A ring between radii r - width/2 and r + width/2, from angle a0 to a1 in degrees (0 = right,
// 90 = down), clockwise on screen.
Shape Arc(double cx, double cy, double r, double width, double a0 = 0, double a1 = 360);
// A stroke of the given width with round ends.
Shape Line(double x0, double y0, double x1, double y1, double width);
// A polygon by the even-odd rule.
Shape Polygon(std::vector<Point> points);
// The same shape grown by d design units (for the gap around an object drawn over another).
Shape Grow(const Shape& shape, double d);

class Canvas {
 public:
  Canvas(int width, int height);
  // A canvas holding decoded RGBA pixels (brightness as tone).
  static Canvas FromPixmap(int width, int height, const std::vector<uint8_t>& rgba);

  int width() const { return width_; }
  int height() const { return height_; }

  // Maps the design box (0..100, 0..100) onto the pixel rectangle (x, y, size, size).
  void Place(double x, double y, double size);
  // Maps design units so that the box (bx, by, bsize) of the current placement becomes the whole
  // placement: draws a smaller copy of a pictogram inside another one.
  void Zoom(double bx, double by, double bsize);

  void Paint(const Shape& shape, double tone = kWhite);
  void Cut(const Shape& shape);
  // Text centred on (cx, cy) with the given cap height, in design units.
  void Text(const std::string& text, double cx, double cy, double height, double tone = kWhite,
            bool cut = false);

  // Composites another canvas's pixels, magnified `zoom` times, over this one's opaque pixels
  // at a pixel offset (contact sheet).
  void Blit(const Canvas& other, int x, int y, int zoom = 1);
  // Fills a pixel rectangle with an opaque RGB colour (for the contact sheet's background).
  void FillPixels(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b);
  // Draws text in pixel units in an opaque colour (contact-sheet labels), centred on cx.
  void Label(const std::string& text, int cx, int top, int pixel_height, uint8_t r, uint8_t g,
             uint8_t b);

  // 8-bit RGBA, rows top to bottom. Tone and alpha become white-grey pixels with alpha.
  std::vector<uint8_t> Rgba() const;
  bool WritePng(const std::string& path) const;

 private:
  void Apply(const Shape& shape, double tone, bool cut);
  void Composite(int px, int py, double coverage, double tone, bool cut);
  void DrawGlyphs(const std::string& text, double left, double baseline, double pixel_height,
                  const std::function<void(int, int, double)>& put);

  int width_;
  int height_;
  double ox_ = 0, oy_ = 0, scale_ = 1;
  std::vector<double> tone_;
  std::vector<double> alpha_;
  // Opaque pixels of the contact sheet (RGB), used when rgb_ is set.
  std::vector<uint8_t> rgb_;
};

// Sets the TrueType font used for texts; false when it cannot be loaded.
bool LoadFont(const std::string& path);

}  // namespace icons
