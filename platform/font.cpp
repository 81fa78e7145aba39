// Text through FreeType: faces loaded from bytes, glyphs rasterised on demand into the shared
// atlas at the window's pixel density, drawn and measured with the font's own fractional
// advances.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/draw.h"
#include "platform/font.h"
#include "platform/render_backend.h"

namespace tarvolis {
namespace {

struct Glyph {
  render::AtlasSlot slot;  // invalid for glyphs without pixels (blanks)
  double left = 0;         // bitmap offset from the pen, physical pixels
  double top = 0;          // bitmap top above the baseline, physical pixels
};

// Every frame looks up each character it draws twice (advance and glyph): Latin-1, nearly all
// of the program's text, is looked up by index; other characters through the maps.
constexpr uint32_t kFlatChars = 256;

// The rasterised Latin-1 glyphs of one pixel density.
struct FlatGlyphs {
  int density64 = 0;
  std::array<bool, kFlatChars> made{};
  std::array<Glyph, kFlatChars> glyphs{};
};

struct FontRec {
  FT_Face face = nullptr;
  int size = 0;       // logical units
  int ascender = 0;   // logical units, at the base size
  int height = 0;     // line height, logical units
  std::array<bool, kFlatChars> flatAdvanceKnown{};
  std::array<double, kFlatChars> flatAdvances{};  // Latin-1 code point -> logical advance
  std::unordered_map<uint32_t, double> advances;  // other code points -> logical advance
  // Rasterised glyphs per pixel density (in 1/64 steps): Latin-1 in flat tables (a few
  // densities per font), other code points by density and code point.
  std::vector<std::unique_ptr<FlatGlyphs>> flatGlyphs;
  std::unordered_map<uint64_t, Glyph> glyphs;
};

struct FontState {
  FT_Library library = nullptr;
  bool failed = false;
  std::vector<std::unique_ptr<FontRec>> fonts{};  // index 0 = no font
  int current = 0;
  TextDrawObserver observer = nullptr;
};

FontState& F() {
  static FontState* s = [] {
    auto* st = new FontState();
    st->fonts.push_back(nullptr);
    return st;
  }();
  return *s;
}

FontRec* Current() {
  FontState& s = F();
  if (s.current <= 0 || s.current >= static_cast<int>(s.fonts.size())) return nullptr;
  return s.fonts[static_cast<size_t>(s.current)].get();
}

// Code points of the text: surrogate pairs combined, lone surrogates as U+FFFD.
template <typename Fn>
void ForEachCodePoint(TextView text, Fn fn) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    fn(c);
  }
}

// The unhinted advance at the base size, as the font designs it: hinting would round it to a
// whole unit per glyph, and over a line of 6.5-unit glyphs that adds up to whole characters.
double LoadAdvance(FontRec& f, uint32_t c) {
  // In font units, scaled here: FreeType's own scaled value carries a 1/65536 error.
  if (f.face->units_per_EM > 0 && FT_Load_Char(f.face, c, FT_LOAD_NO_SCALE) == 0) {
    return static_cast<double>(f.face->glyph->advance.x) * f.size / f.face->units_per_EM;
  }
  return 0;
}

// Kept apart so that the lookup below stays small enough to be inlined in the text loops.
[[gnu::noinline]] double NewAdvance(FontRec& f, uint32_t c) {
  if (c < kFlatChars) {
    f.flatAdvances[c] = LoadAdvance(f, c);
    f.flatAdvanceKnown[c] = true;
    return f.flatAdvances[c];
  }
  auto it = f.advances.find(c);
  if (it != f.advances.end()) return it->second;
  return f.advances.emplace(c, LoadAdvance(f, c)).first->second;
}

inline double Advance(FontRec& f, uint32_t c) {
  if (c < kFlatChars && f.flatAdvanceKnown[c]) return f.flatAdvances[c];
  return NewAdvance(f, c);
}

Glyph LoadGlyph(FontRec& f, uint32_t c, int density64) {
  Glyph g;
  const FT_UInt px = static_cast<FT_UInt>(std::lround(f.size * density64 / 64.0));
  if (c >= 32 && FT_Set_Pixel_Sizes(f.face, 0, px) == 0 &&
      FT_Load_Char(f.face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
    const FT_GlyphSlot slot = f.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      std::vector<uint8_t> rgba(static_cast<size_t>(bm.width) * bm.rows * 4, 255);
      for (unsigned y = 0; y < bm.rows; ++y) {
        const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (unsigned x = 0; x < bm.width; ++x) {
          rgba[(static_cast<size_t>(y) * bm.width + x) * 4 + 3] = src[x];
        }
      }
      g.slot = render::AddToAtlas(static_cast<int>(bm.width), static_cast<int>(bm.rows), rgba.data());
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
    }
  }
  return g;
}

// The Latin-1 table of a density, made on first use.
FlatGlyphs& FlatGlyphsFor(FontRec& f, int density64) {
  for (auto& table : f.flatGlyphs)
    if (table->density64 == density64) return *table;
  f.flatGlyphs.push_back(std::make_unique<FlatGlyphs>());
  f.flatGlyphs.back()->density64 = density64;
  return *f.flatGlyphs.back();
}

const Glyph& RasterGlyph(FontRec& f, FlatGlyphs& flat, uint32_t c, int density64) {
  if (c < kFlatChars) {
    if (!flat.made[c]) {
      flat.glyphs[c] = LoadGlyph(f, c, density64);
      flat.made[c] = true;
    }
    return flat.glyphs[c];
  }
  uint64_t key = (static_cast<uint64_t>(density64) << 32) | c;
  auto it = f.glyphs.find(key);
  if (it != f.glyphs.end()) return it->second;
  return f.glyphs.emplace(key, LoadGlyph(f, c, density64)).first->second;
}

// ---- Measurements and layouts kept from frame to frame ---------------------------------------
// Every frame measures and draws nearly the same texts at the same places and in the same order.
// A log keeps, in the order of the last frame's calls, each measured text's width and each drawn
// text's glyphs as sprite runs. Each call is matched with the entry it is expected at (or a few
// entries further on, for texts that went), so a frame at rest reads the log front to back and
// writes nothing to it; a match costs one comparison of the text instead of its glyphs. Frames
// that draw the same runs in the same colours then compare equal by the runs' ids. A text that
// changed replaces its entry, a new one is inserted; entries the last frame did not use are
// dropped when the next one begins, so the log holds what one frame draws.

// At most this many entries; calls beyond are worked out without the log (they happen within
// one frame, or outside frames).
constexpr size_t kMaxLogged = 16384;
// Entries after the expected one that a call may match; those it passes are dropped.
constexpr size_t kLookAhead = 4;

// The font, then for a layout the position, the scale and the pixel snap (which also gives the
// raster density), as bit patterns: a layout is reused only for exactly the same numbers.
using TextKey = std::array<uint64_t, 7>;

enum class Logged : uint8_t {
  kWidth,
  kLayout,     // the glyphs' first atlas page
  kMorePages,  // a further page of the layout before it
  kDropped,    // passed over; removed when the frame ends
};

struct LoggedText {
  TextKey key{};
  uint32_t textAt = 0, textLength = 0;  // in TextLog::chars
  double width = 0;
  uint32_t morePages = 0;  // a layout: the kMorePages entries that follow it
  Logged kind = Logged::kWidth;
  render::SpriteRun run;
};

// The frame being drawn holds the sprites of runs in the log: entries that move (as the log grows
// or takes a new entry) must move their runs, never copy them.
static_assert(std::is_nothrow_move_constructible_v<LoggedText> && std::is_nothrow_move_assignable_v<LoggedText>);

struct TextLog {
  std::vector<LoggedText> entries;
  std::vector<char16_t> chars;  // the entries' texts; replaced ones stay until the log is tidied
  size_t staleChars = 0;        // chars of no entry
  size_t next = 0;              // the entry the next call is expected to match
  bool dropped = false;         // some entries are kDropped
  uint64_t frame = 0;
};

// The text of an entry goes (a measured text and its drawing may share one).
void Forget(TextLog& log, const LoggedText& e, const LoggedText* before) {
  if (!before || before->textAt != e.textAt) log.staleChars += e.textLength;
}

TextLog& Log() {
  static auto* log = new TextLog();  // never destroyed: drawing may follow static teardown
  return *log;
}

// Removes what the frame that ended did not use: entries from `next` on and dropped ones; their
// runs are in no frame still being drawn. Texts are packed again when most of them are stale.
void Tidy(TextLog& log) {
  const size_t keep = std::min(log.next, log.entries.size());
  for (size_t i = keep; i < log.entries.size(); ++i)
    Forget(log, log.entries[i], i > keep ? &log.entries[i - 1] : nullptr);
  log.entries.erase(log.entries.begin() + static_cast<ptrdiff_t>(keep), log.entries.end());
  if (log.dropped) std::erase_if(log.entries, [](const LoggedText& e) { return e.kind == Logged::kDropped; });
  log.dropped = false;
  if (log.staleChars > log.chars.size() / 2 + 4096) {
    std::vector<char16_t> packed;
    packed.reserve(log.chars.size() - std::min(log.staleChars, log.chars.size()));
    uint32_t lastFrom = UINT32_MAX, lastTo = 0;
    for (LoggedText& e : log.entries) {
      if (e.textAt == lastFrom) {  // shares the text of the entry before it
        e.textAt = lastTo;
        continue;
      }
      lastFrom = e.textAt;
      lastTo = static_cast<uint32_t>(packed.size());
      packed.insert(packed.end(), log.chars.begin() + e.textAt, log.chars.begin() + e.textAt + e.textLength);
      e.textAt = lastTo;
    }
    log.chars = std::move(packed);
    log.staleChars = 0;
  }
  log.next = 0;
}

// The log for a call now: a new frame starts matching from the front.
TextLog& LogNow() {
  TextLog& log = Log();
  const uint64_t frame = render::FramesEnded();
  if (frame != log.frame) {
    log.frame = frame;
    Tidy(log);
  }
  return log;
}

// Where the log holds a text known to equal the call's (the measured text DrawTextFitted then
// draws), or kNoText.
constexpr uint32_t kNoText = UINT32_MAX;

bool Matches(const TextLog& log, const LoggedText& e, Logged kind, const TextKey& key, TextView text,
             uint32_t sameTextAt) {
  if (e.kind != kind || e.textLength != text.size()) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (e.key[i] != key[i]) return false;
  return e.textAt == sameTextAt || SameText(TextView(log.chars.data() + e.textAt, e.textLength), text);
}

// The entry that matches the call (a layout's further pages follow it), or nullptr. Entries
// passed over are dropped.
LoggedText* Recall(TextLog& log, Logged kind, const TextKey& key, TextView text, uint32_t sameTextAt = kNoText) {
  const size_t end = std::min(log.entries.size(), log.next + kLookAhead + 1);
  for (size_t i = log.next; i < end; ++i) {
    LoggedText& e = log.entries[i];
    if (!Matches(log, e, kind, key, text, sameTextAt)) continue;
    for (size_t j = log.next; j < i; ++j) {
      LoggedText& passed = log.entries[j];
      Forget(log, passed, j > log.next ? &log.entries[j - 1] : nullptr);
      passed.kind = Logged::kDropped;
      passed.run = render::SpriteRun();
      log.dropped = true;
    }
    log.next = i + 1 + e.morePages;
    // The entries the next calls are expected at and their texts, read ahead of them (the
    // frame's other work leaves the log out of the caches between two calls).
    if (log.next + 4 < log.entries.size()) {
      for (size_t k = 1; k <= 2; ++k) __builtin_prefetch(log.chars.data() + log.entries[log.next + k].textAt);
      __builtin_prefetch(&log.entries[log.next + 4]);
      __builtin_prefetch(reinterpret_cast<const char*>(&log.entries[log.next + 4]) + 64);
    }
    return &e;
  }
  return nullptr;
}

// A new entry for the call at the expected place, `count` entries with the pages that follow
// it; nullptr when the log is full. A text that changed where the expected entry was drawn (same
// kind and key) takes that entry's place.
LoggedText* Enter(TextLog& log, Logged kind, const TextKey& key, TextView text, size_t count,
                  uint32_t sameTextAt = kNoText) {
  std::vector<LoggedText>& entries = log.entries;
  const bool replace = log.next < entries.size() && entries[log.next].kind == kind && entries[log.next].key == key &&
                       entries[log.next].morePages == 0 && count == 1;
  if (!replace && entries.size() + count > kMaxLogged) return nullptr;
  if (!replace) {
    entries.insert(entries.begin() + static_cast<ptrdiff_t>(log.next), count, LoggedText());
  }
  LoggedText& e = entries[log.next];
  if (replace) Forget(log, e, log.next > 0 ? &entries[log.next - 1] : nullptr);
  e = LoggedText();
  e.kind = kind;
  e.key = key;
  e.textLength = static_cast<uint32_t>(text.size());
  e.morePages = static_cast<uint32_t>(count - 1);
  // A text the entry before holds is shared when it is the one known to be equal.
  if (sameTextAt != kNoText && log.next > 0 && entries[log.next - 1].textAt == sameTextAt) {
    e.textAt = sameTextAt;
  } else {
    e.textAt = static_cast<uint32_t>(log.chars.size());
    log.chars.insert(log.chars.end(), text.begin(), text.end());
  }
  for (size_t i = 1; i < count; ++i) {
    LoggedText& more = entries[log.next + i];
    more.kind = Logged::kMorePages;
    more.key = key;
  }
  log.next += count;
  return &e;
}

double MeasureText(FontRec& f, TextView text) {
  double w = 0;
  ForEachCodePoint(text, [&](uint32_t c) { w += Advance(f, c); });
  return w;
}

// The width; textAt tells where the log holds the text (kNoText when it does not).
double LoggedWidth(FontRec& f, int font, TextView text, uint32_t* textAt = nullptr) {
  TextLog& log = LogNow();
  const TextKey key{static_cast<uint64_t>(font)};
  const LoggedText* e = Recall(log, Logged::kWidth, key, text);
  double w = 0;
  if (e) {
    w = e->width;
  } else {
    w = MeasureText(f, text);
    if (LoggedText* entered = Enter(log, Logged::kWidth, key, text, 1)) {
      entered->width = w;
      e = entered;
    }
  }
  if (textAt) *textAt = e ? e->textAt : kNoText;
  return w;
}

// Glyphs of one atlas page, in drawing order.
struct PagePiece {
  int page = -1;
  std::vector<render::SpriteQuad> quads;
};

// The text's glyphs as DrawText places them with its top-left corner at (x, y) and the scale
// (sx, sy), grouped into pieces of one page.
void LayOut(FontRec& f, TextView text, double x, double y, double sx, double sy, std::vector<PagePiece>& pieces) {
  // Glyphs are rasterised at the window's density, so text stays sharp in the 4K window; the
  // pen moves by the base size's fractional advances, as TextWidth measures, and only where a
  // glyph lands is snapped to a physical pixel (so the pen never drifts).
  const double ppu = render::PixelsPerUnit();
  // Density in 1/64 pixel steps, rounded to eighths so that few glyph sets are made.
  const int density64 = std::max(8, static_cast<int>(std::lround(ppu * std::max(sx, sy) * 8.0)) * 8);
  const double toUnits = 64.0 / density64;  // raster pixels -> logical units at scale 1
  double penX = 0;
  const render::PixelSnap snap = render::CurrentPixelSnap();
  const double baseX = snap.X(x), baseY = snap.Y(y);
  const double baseline = f.ascender * sy;
  FlatGlyphs& flat = FlatGlyphsFor(f, density64);
  ForEachCodePoint(text, [&](uint32_t c) {
    const Glyph& g = RasterGlyph(f, flat, c, density64);
    if (g.slot.valid()) {
      double gx = snap.X(baseX + penX * sx) + g.left * toUnits * sx;
      double gy = baseY + baseline - g.top * toUnits * sy;
      double gw = g.slot.w * toUnits * sx;
      double gh = g.slot.h * toUnits * sy;
      if (pieces.empty() || pieces.back().page != g.slot.page) pieces.push_back(PagePiece{g.slot.page, {}});
      pieces.back().quads.push_back(render::MakeSpriteQuad(g.slot, gx, gy, gw, gh));
    }
    penX += Advance(f, c);
  });
}

void DrawLaidOut(FontRec& f, int font, TextView text, double x, double y, double sx, double sy,
                 uint32_t sameTextAt = kNoText) {
  TextLog& log = LogNow();
  const render::PixelSnap snap = render::CurrentPixelSnap();
  const TextKey key{static_cast<uint64_t>(font),     std::bit_cast<uint64_t>(x),  std::bit_cast<uint64_t>(y),
                    std::bit_cast<uint64_t>(sx),     std::bit_cast<uint64_t>(sy), std::bit_cast<uint64_t>(snap.kx),
                    std::bit_cast<uint64_t>(snap.ky)};
  if (const LoggedText* e = Recall(log, Logged::kLayout, key, text, sameTextAt)) {
    for (size_t i = 0; i <= e->morePages; ++i) render::PushRun(e[i].run);
    return;
  }
  std::vector<PagePiece> pieces;
  LayOut(f, text, x, y, sx, sy, pieces);
  LoggedText* e = Enter(log, Logged::kLayout, key, text, std::max<size_t>(pieces.size(), 1), sameTextAt);
  if (!e) {
    for (const PagePiece& piece : pieces) render::PushSprites(piece.page, piece.quads);
    return;
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    e[i].run = render::SpriteRun(pieces[i].page, std::move(pieces[i].quads));
    render::PushRun(e[i].run);
  }
}

}  // namespace

Font LoadFont(std::span<const uint8_t> ttf, int pixelSize) {
  FontState& s = F();
  if (ttf.empty() || pixelSize <= 0) return {};
  if (!s.library && !s.failed) {
    if (FT_Init_FreeType(&s.library) != 0) {
      s.failed = true;
    } else {
      // The embedded face has thin stems: at 11 and 12 units they would cover no pixel fully
      // and read faint. Stem darkening thickens them a little at small sizes (advances stay).
      FT_Bool noDarkening = 0;
      FT_Property_Set(s.library, "cff", "no-stem-darkening", &noDarkening);
    }
  }
  if (!s.library) return {};
  auto rec = std::make_unique<FontRec>();
  if (FT_New_Memory_Face(s.library, ttf.data(), static_cast<FT_Long>(ttf.size()), 0, &rec->face) != 0) {
    return {};
  }
  if (FT_Select_Charmap(rec->face, FT_ENCODING_UNICODE) != 0 ||
      FT_Set_Pixel_Sizes(rec->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    FT_Done_Face(rec->face);
    return {};
  }
  rec->size = pixelSize;
  const FT_Size_Metrics& m = rec->face->size->metrics;
  rec->ascender = static_cast<int>((m.ascender + 32) >> 6);
  rec->height = static_cast<int>((m.height + 32) >> 6);
  s.fonts.push_back(std::move(rec));
  return Font{static_cast<int>(s.fonts.size()) - 1};
}

void SetFont(Font font) { F().current = font.id; }
Font CurrentFont() { return Font{F().current}; }

double TextWidth(TextView text) {
  FontRec* f = Current();
  if (!f) return 0;
  return LoggedWidth(*f, F().current, text);
}

double TextHeight(TextView text) {
  FontRec* f = Current();
  if (!f || text.empty()) return 0;
  return f->height;
}

double FittedScaleX(double width, double available) {
  if (available > 0 && width > available) return available / width;
  return 1.0;
}

namespace {

// DrawText; sameTextAt is where the log holds this very text, or kNoText.
void DrawLoggedText(TextView text, double x, double y, uint32_t sameTextAt) {
  FontRec* f = Current();
  if (!f || text.empty()) return;
  double sx = 1, sy = 1;
  GetScale(sx, sy);
  if (sx <= 0 || sy <= 0) return;
  if (F().observer) {
    F().observer(text, x, y, TextWidth(text) * sx, f->height * sy);
    sameTextAt = kNoText;  // the observer may have drawn or measured in between
  }
  DrawLaidOut(*f, F().current, text, x, y, sx, sy, sameTextAt);
}

}  // namespace

void DrawTextFitted(TextView text, double x, double y, double available, double scale) {
  if (text.empty()) return;
  FontRec* f = Current();
  uint32_t textAt = kNoText;
  const double width = f ? LoggedWidth(*f, F().current, text, &textAt) : 0;
  const double sx = scale * FittedScaleX(width * scale, available);
  SetScale(sx, scale);
  DrawLoggedText(text, x, y, textAt);
  SetScale(1.0, 1.0);
}

void SetTextDrawObserverForTest(TextDrawObserver observer) { F().observer = observer; }

size_t TextEntriesKeptForTest() { return LogNow().entries.size(); }

void ForgetKeptTextsForTest() { Log() = TextLog(); }

void DrawText(TextView text, double x, double y) { DrawLoggedText(text, x, y, kNoText); }

}  // namespace tarvolis
