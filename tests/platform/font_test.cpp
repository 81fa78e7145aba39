#include "platform/font.h"

#include <gtest/gtest.h>

#include "platform/draw.h"
#include "resources/resources.h"

namespace tarvolis {
namespace {

// Measurement works before any window exists, as the start-up loads its fonts first. The
// layouts are made for a face half an em wide, with the advances kept as the font gives them.
TEST(Font, MeasuresWithTheFontsFractionalAdvances) {
  Font main = LoadFont(FindResource("mono.dll"), 12);
  Font small = LoadFont(FindResource("mono.dll"), 11);
  Font large = LoadFont(FindResource("mono.dll"), 20);
  ASSERT_TRUE(main);
  ASSERT_TRUE(small);
  ASSERT_TRUE(large);
  const struct {
    Font font;
    double advance;
  } sizes[] = {{main, 6.0}, {small, 5.5}, {large, 10.0}};
  for (const auto& size : sizes) {
    SetFont(size.font);
    EXPECT_DOUBLE_EQ(TextWidth(u"M"), size.advance);
    // Not rounded per glyph: 17 characters of a MAC are 17 advances, not 17 rounded ones.
    EXPECT_DOUBLE_EQ(TextWidth(u"AA:BB:CC:DD:EE:FF"), 17 * size.advance);
  }
  SetFont(main);
  const double one = TextWidth(u"M");
  // Monospaced, no kerning: a text is as wide as the sum of its characters.
  EXPECT_EQ(TextWidth(u"SCREENSHOT"), 10 * one);
  EXPECT_EQ(TextWidth(u"\u00e0\u00e8\u00ec|W"), 5 * one);
  EXPECT_EQ(TextWidth(u"ab") + TextWidth(u"cd"), TextWidth(u"abcd"));
  EXPECT_EQ(TextWidth(u""), 0);
  EXPECT_GE(TextHeight(u"x"), 12);
  EXPECT_EQ(TextHeight(u""), 0);
  // A surrogate pair is one character.
  EXPECT_EQ(TextWidth(u"\U0001F600"), TextWidth(u"\uFFFD"));

  SetFont(large);
  EXPECT_GT(TextHeight(u"x"), 12);
  // Scale does not change measurement.
  SetScale(0.5, 2);
  EXPECT_EQ(TextWidth(u"MM"), 2 * TextWidth(u"M"));
  SetScale(1, 1);
}

TEST(Font, BadFontsAndNoFont) {
  const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(LoadFont(junk, 12));
  EXPECT_FALSE(LoadFont({}, 12));
  EXPECT_FALSE(LoadFont(FindResource("mono.dll"), 0));
  SetFont(Font{});
  EXPECT_EQ(TextWidth(u"abc"), 0);
  EXPECT_EQ(TextHeight(u"abc"), 0);
  DrawText(u"abc", 0, 0);  // nothing to draw with, nothing happens
}

TEST(Images, LoadBeforeAnyWindowAndDrawingWithoutOneIsHarmless) {
  Image img = LoadImagePng(FindResource("res\\vuoto.png"));
  ASSERT_TRUE(img);
  EXPECT_EQ(ImageWidth(img), 46);
  EXPECT_EQ(ImageHeight(img), 62);
  const uint8_t junk[] = {0x89, 'P', 'N', 'G'};
  Image bad = LoadImagePng(junk);
  EXPECT_FALSE(bad);
  EXPECT_EQ(ImageWidth(bad), 0);
  EXPECT_EQ(ImageWidth(Image{12345}), 0);
  ClearScreen();
  DrawRect(0, 0, 10, 10);
  DrawLine(0, 0, 5, 7);
  DrawImage(img, 1, 1);
  DrawImage(Image{12345}, 1, 1);
  EXPECT_FALSE(SaveScreenshotPng("/nonexistent/shot.png"));
}

TEST(DrawState, ColourAlphaBlendAndScaleAreKept) {
  SetColour(10, 20, 30);
  SetAlpha(0.25);
  SetBlendMode(kBlendAlpha);
  SetScale(1.5, 0.8);
  int r, g, b;
  GetColour(r, g, b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
  EXPECT_DOUBLE_EQ(GetAlpha(), 0.25);
  EXPECT_EQ(GetBlendMode(), kBlendAlpha);
  double sx, sy;
  GetScale(sx, sy);
  EXPECT_DOUBLE_EQ(sx, 1.5);
  EXPECT_DOUBLE_EQ(sy, 0.8);
  SetBlendMode(7);  // unknown modes draw solid
  EXPECT_EQ(GetBlendMode(), kBlendSolid);
  SetColour(255, 255, 255);
  SetAlpha(1);
  SetScale(1, 1);
}

}  // namespace
}  // namespace tarvolis
