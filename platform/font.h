// TrueType text: fonts loaded from bytes at a pixel size, the current font, drawing and
// measurement of Text (16-bit code units) in logical units.
//
// Provides: antialiased glyphs from FreeType rasterised into a texture atlas per font (made on
// first use, so fonts load before the window opens), drawing in the current colour, alpha and
// scale (draw.h) with the text's top-left corner at (x, y), and measurement that matches the
// drawing exactly (the font's unhinted, fractional advances, no kerning). Every character the font has is drawn
// (Latin-1 at least with the embedded font); surrogate pairs are combined; characters the font
// lacks draw its missing-glyph box with the same advance.
// Leaves out: shaping, kerning, right-to-left, line breaking (callers wrap), any FreeType type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/text.h"

namespace tarvolis {

// A font handle; id 0 is "no font". Fonts are never freed.
struct Font {
  int id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const Font&) const = default;
};

// Loads a TrueType/OpenType font from bytes (the bytes must stay alive for the whole process,
// as embedded resources do) at a size in logical units. Empty handle on failure.
Font LoadFont(std::span<const uint8_t> ttf, int pixelSize);
// Makes the font current for DrawText and the measurements. The empty handle draws nothing.
void SetFont(Font font);
Font CurrentFont();

// Draws the text in the current font with its top-left corner at (x, y), scaled by the current
// scale, in the current colour and alpha.
void DrawText(TextView text, double x, double y);
// Width and height of the text in the current font at scale 1, logical units. The height is
// the font's line height (0 for an empty text and for no font).
double TextWidth(TextView text);
double TextHeight(TextView text);

// Horizontal scale that squeezes a text of the given width into `available`: available / width
// when width > available > 0, else 1.
double FittedScaleX(double width, double available);
// Draws the text at (x, y) with the scale (scale, scale), squeezed horizontally when it would be
// wider than `available` units; the scale is (1, 1) afterwards.
void DrawTextFitted(TextView text, double x, double y, double available, double scale = 1.0);

// Tests: sees every text as it is drawn, with the box it takes (advance width and line height,
// both scaled), window or not. nullptr ends it.
using TextDrawObserver = void (*)(TextView text, double x, double y, double w, double h);
void SetTextDrawObserverForTest(TextDrawObserver observer);
// Tests: the measured and drawn texts kept from the last frame for the next one.
size_t TextEntriesKeptForTest();
// Tests: forgets every kept text, as before the first frame. Not while a frame is drawn.
void ForgetKeptTextsForTest();

}  // namespace tarvolis
