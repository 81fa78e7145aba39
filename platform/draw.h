// Our 2D renderer over OpenGL: colour, alpha, blend mode, scale, filled rectangles, lines,
// images from PNG tinted by the colour, and the grab of the back buffer as a PNG file.
//
// Provides: drawing state that applies to everything drawn after it is set (colour 0-255 per
// component, alpha 0-1, blend mode, image/text scale), batched quads in logical units
// (window.h), image handles that live for the whole process and can be loaded before the window
// exists (they are uploaded to a texture on first use), and a PNG screenshot of the back buffer
// at the window's physical size.
// Leaves out: rotation, image origins other than the top-left corner, clipping, freeing
// images, any GL type in this interface.
// Text drawing is in font.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/png_codec.h"

namespace tarvolis {

// Blend modes. kBlendSolid ignores alpha and discards fully transparent texels (masking);
// kBlendAlpha blends by the current alpha times the texel alpha. Other values act as solid.
enum BlendMode : int {
  kBlendSolid = 0,
  kBlendAlpha = 3,
};

// Clears the whole window to black.
void ClearScreen();
void SetColour(int r, int g, int b);
void GetColour(int& r, int& g, int& b);
void SetAlpha(double alpha);
double GetAlpha();
void SetBlendMode(int mode);
int GetBlendMode();
// Scale for images and texts (1, 1 normally).
void SetScale(double sx, double sy);
void GetScale(double& sx, double& sy);

// Filled rectangle, top-left (x, y), in the current colour and alpha. Scale does not apply.
void DrawRect(double x, double y, double w, double h);
// One-unit-wide line between two points in the current colour and alpha.
void DrawLine(double x1, double y1, double x2, double y2);

// An image handle; id 0 is "no image". Images are never freed.
struct Image {
  int id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const Image&) const = default;
};

// Decodes PNG bytes (libpng). An empty handle when the bytes are not a valid PNG.
Image LoadImagePng(std::span<const uint8_t> png);
// Draws the image with its top-left corner at (x, y), size = pixel size x scale in logical
// units, tinted by the current colour (white = untinted), with the current alpha. No-op for
// the empty handle.
void DrawImage(Image image, double x, double y);
// Pixel size of the image; 0 for the empty handle.
int ImageWidth(Image image);
int ImageHeight(Image image);

// The back buffer as drawn so far in this frame (drawn for the grab when the frame has not gone
// to GL yet), at the window's physical size, rows top to bottom; an empty pixmap when there is
// no window or the grab fails.
Pixmap GrabBackBuffer();
// Grabs the back buffer and writes it to path as PNG with compression level 5. False when
// there is no window, the grab fails or the write fails.
bool SaveScreenshotPng(const std::string& path);

}  // namespace tarvolis
