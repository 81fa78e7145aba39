#include "resources/resources.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/png_codec.h"

namespace tarvolis {
namespace {

struct ImageCase {
  const char* name;
  int width, height;
};

// Sizes chosen for where the cards draw them.
constexpr ImageCase kImages[] = {
    {"res\\angolino.png", 20, 20}, {"res\\triangolino2.png", 16, 8}, {"res\\vuoto.png", 46, 62},
    {"res\\untrusted.png", 12, 12}, {"res\\arp.png", 18, 18},        {"res\\freccia.png", 4, 7},
};

constexpr const char* kSounds[] = {"piccolo.wav", "medio.wav", "lungo.wav", "nuovo.wav", "shut.wav"};

TEST(Resources, FoundByBothSeparatorsAndAnyCase) {
  for (const char* name : {"res\\angolino.png", "res/angolino.png", "RES\\Angolino.PNG"}) {
    EXPECT_FALSE(FindResource(name).empty()) << name;
  }
  auto a = FindResource("res\\vuoto.png");
  auto b = FindResource("res/vuoto.png");
  EXPECT_EQ(a.data(), b.data());
  EXPECT_EQ(a.size(), b.size());
}

TEST(Resources, UnknownNamesFindNothing) {
  for (const char* name : {"", "res", "res\\", "angolino.png", "res\\angolino.pn", "res\\angolino.png ",
                           "mono", "xres\\angolino.png"}) {
    EXPECT_TRUE(FindResource(name).empty()) << '"' << name << '"';
  }
}

TEST(Resources, EveryResourceIsFollowedByAZeroByte) {
  auto names = ResourceNames();
  EXPECT_GE(names.size(), 12u);
  for (std::string_view name : names) {
    auto bytes = FindResource(name);
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(bytes.data()[bytes.size()], 0) << name;
  }
}

TEST(Resources, InterfaceImagesAreValidPngsOfTheirSizes) {
  for (const ImageCase& c : kImages) {
    Pixmap p = DecodePng(FindResource(c.name));
    ASSERT_FALSE(p.empty()) << c.name;
    EXPECT_EQ(p.width, c.width) << c.name;
    EXPECT_EQ(p.height, c.height) << c.name;
    // Grey or white everywhere, so that the drawing colour tints them; and not blank.
    int opaque = 0;
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
      if (p.rgba[i + 3] == 0) continue;
      ++opaque;
      EXPECT_EQ(p.rgba[i], p.rgba[i + 1]) << c.name;
      EXPECT_EQ(p.rgba[i], p.rgba[i + 2]) << c.name;
    }
    EXPECT_GT(opaque, 0) << c.name;
  }
}

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

TEST(Resources, SoundsAreShortDistinctPcmWavClips) {
  std::set<std::vector<uint8_t>> seen;
  for (const char* name : kSounds) {
    auto b = FindResource(name);
    ASSERT_GE(b.size(), 44u) << name;
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0) << name;
    EXPECT_EQ(Le32(b.data() + 4), b.size() - 8) << name;
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0) << name;
    EXPECT_EQ(Le16(b.data() + 20), 1) << name;  // PCM
    const uint16_t channels = Le16(b.data() + 22);
    const uint32_t rate = Le32(b.data() + 24);
    const uint16_t bits = Le16(b.data() + 34);
    EXPECT_EQ(Le32(b.data() + 28), rate * channels * bits / 8) << name;
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0) << name;
    const uint32_t dataBytes = Le32(b.data() + 40);
    EXPECT_EQ(dataBytes, b.size() - 44) << name;
    const double seconds = static_cast<double>(dataBytes) / (rate * channels * bits / 8);
    EXPECT_GT(seconds, 0.01) << name;
    EXPECT_LT(seconds, 1.0) << name;
    seen.emplace(b.begin(), b.end());
  }
  EXPECT_EQ(seen.size(), std::size(kSounds));
}

TEST(Resources, FontLoadsInFreeTypeWithLatin1Glyphs) {
  auto ttf = FindResource("mono.dll");
  ASSERT_FALSE(ttf.empty());
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(lib, ttf.data(), static_cast<FT_Long>(ttf.size()), 0, &face), 0);
  // Monospaced, half an em wide (the font does not set the fixed-pitch flag: measure it).
  for (FT_ULong c = 0x20; c <= 0xFF; ++c) {
    if (c >= 0x7F && c < 0xA0) continue;  // control characters
    EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << "U+" << std::hex << c;
    ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_NO_SCALE), 0);
    EXPECT_EQ(face->glyph->advance.x * 2, face->units_per_EM) << "U+" << std::hex << c;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

}  // namespace
}  // namespace tarvolis
