// The device grid of the real program on a fixed device table (the fixture hook): card colours
// by state in the normal and the 4K window, the hovered card enlarged with its frame, the click
// that opens the panel, and the switch to the large layout at 41 devices.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "tests/support/screen_harness.h"

namespace tarvolis::test {
namespace {

struct FixtureDevice {
  const char* what;
  int state;
  int answered;
  bool marked;
  bool observed;
  Rgb body;  // colour of the card at rest
};

// Slots 0-11, column-major in the normal grid (10 rows): slots 10 and 11 head column 1.
const FixtureDevice kDevices[] = {
    {"gateway", 2, 1, false, false, {60, 145, 60}},
    {"answered", 1, 1, false, false, {100, 100, 100}},
    {"this computer", 4, 1, false, false, {70, 70, 140}},
    {"unconfirmed", 5, 0, false, false, {120, 95, 35}},
    {"answered, still pending", 1, 0, false, false, {78, 78, 78}},
    {"not seen", 0, 0, false, false, {24, 24, 24}},
    {"marked", 2, 1, true, false, {145, 55, 175}},
    {"observed", 1, 1, true, true, {155, 45, 45}},
    {"long texts", 1, 1, false, false, {100, 100, 100}},
    {"answered", 1, 1, false, false, {100, 100, 100}},
    {"answered", 1, 1, false, false, {100, 100, 100}},
    {"answered", 1, 1, false, false, {100, 100, 100}},
};
constexpr int kDeviceCount = sizeof kDevices / sizeof kDevices[0];
constexpr Rgb kEmptySlot{14, 14, 14};

std::string DeviceIp(int slot) { return "192.168.77." + std::to_string(20 + slot); }

std::string GridFixture(const std::string& extra) {
  std::string text = extra;
  for (int i = 0; i < kDeviceCount; ++i) {
    const FixtureDevice& d = kDevices[i];
    char mac[24];
    std::snprintf(mac, sizeof mac, "AC:DE:48:00:00:%02X", i);
    text += "device\nip=" + DeviceIp(i) + "\nmac=" + mac + "\nhost=dev" + std::to_string(i) +
            "\nvendor=Acme\nfirst_seen=10:00:0" + std::to_string(i % 10) +
            "\nstate=" + std::to_string(d.state) + "\nanswered=" + std::to_string(d.answered) +
            "\ntrusted=1\nobserved=" + (d.observed ? "1" : "0") + "\n";
    if (d.marked) text += "stalled=" + DeviceIp(i) + "\n";
    if (std::string(d.what) == "long texts")
      text += "description=" + std::string(75, 'N') + "\nhost=" + std::string(90, 'h') + "\n";
  }
  return text;
}

ProgramOptions WithFixture(const std::string& fixture) {
  ProgramOptions options;
  options.files.push_back({"grid_fixture.txt", fixture});
  options.env.emplace_back("TARVOLIS_TEST_FIXTURE", "grid_fixture.txt");
  return options;
}

// Starts the program on the fixture and waits for its first grid frame.
void Start(ProgramUnderTest& program) {
  ASSERT_TRUE(program.started()) << program.error();
  ASSERT_TRUE(program.WaitForWindow(kPatienceMs)) << "no window; output:\n" << program.Output();
  ASSERT_TRUE(WaitForOutput(program, "[FIXTURE] READY", kPatienceMs))
      << "the program did not load the grid fixture; output:\n"
      << program.Output();
}

// Card origin of a slot in logical units.
struct Origin {
  int x, y;
};
Origin CardOf(int slot, bool large) {
  const int rows = large ? 14 : 10;
  const int pitch = large ? 316 : 338;
  return {slot / rows * pitch + 2, slot % rows * 67};
}

// A part of the card body that no text, icon or mark covers (logical units), scaled to pixels.
PixelRect BodyArea(int slot, bool large, int scale) {
  const Origin o = CardOf(slot, large);
  return {(o.x + 240) * scale, (o.y + 33) * scale, 60 * scale, 18 * scale};
}

bool AreaIs(const WindowImage& w, const PixelRect& area, Rgb colour) {
  return w.Count(area, colour, 2) >= area.w * area.h * 9 / 10;
}

struct WindowCase {
  bool large;
  int scale;  // 2 with the 4K flag
};
void PrintTo(const WindowCase& c, std::ostream* out) { *out << (c.large ? "large" : "normal") << " x" << c.scale; }

class CardColours : public testing::TestWithParam<WindowCase> {};

TEST_P(CardColours, EachStateHasItsColour) {
  const bool large = GetParam().large;
  const int scale = GetParam().scale;
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  std::string flags = scale == 2 ? "display4k=1\n" : "";
  if (large) flags += "large_layout=1\n";
  ProgramUnderTest program(display, WithFixture(GridFixture(flags)));
  ASSERT_NO_FATAL_FAILURE(Start(program));
  const int slotsShown = large ? 84 : 40;
  program.MoveMouse(5, (large ? 970 : 705) * scale);  // below the grid, over no card
  auto allCards = [&](const WindowImage& w) {
    for (int i = 0; i < kDeviceCount; ++i)
      if (!AreaIs(w, BodyArea(i, large, scale), kDevices[i].body)) return false;
    return AreaIs(w, BodyArea(kDeviceCount, large, scale), kEmptySlot);
  };
  const std::optional<WindowImage> shot = program.WaitForPixels(kPatienceMs, allCards);
  ASSERT_TRUE(shot.has_value());
  EXPECT_EQ(shot->width(), (large ? 1900 : 1350) * scale);
  EXPECT_EQ(shot->height(), (large ? 975 : 710) * scale);
  for (int i = 0; i < kDeviceCount; ++i) {
    const PixelRect area = BodyArea(i, large, scale);
    const Rgb seen = shot->At(area.x, area.y);
    EXPECT_TRUE(AreaIs(*shot, area, kDevices[i].body))
        << "slot " << i << " (" << kDevices[i].what << "): pixel " << seen.r << "," << seen.g << "," << seen.b;
  }
  // Every slot the layout shows has a card, the empty ones too.
  for (int slot = kDeviceCount; slot < slotsShown; ++slot)
    EXPECT_TRUE(AreaIs(*shot, BodyArea(slot, large, scale), kEmptySlot)) << "empty slot " << slot;

  // The host line of 90 characters is cut and marked with the arrow at the card's right edge;
  // the card below it with a short host has none.
  const int cardW = large ? 314 : 336;
  for (int slot : {8, 9}) {
    const Origin o = CardOf(slot, large);
    const PixelRect arrow{(o.x + cardW - 4) * scale, (o.y + 22) * scale, 4 * scale, 8 * scale};
    const int body = shot->Count(arrow, kDevices[slot].body, 2);
    if (slot == 8)
      EXPECT_LT(body, arrow.w * arrow.h) << "no truncation mark on the long host line";
    else
      EXPECT_EQ(body, arrow.w * arrow.h) << "truncation mark on a short host line";
  }
  if (HasFailure()) shot->SavePpm("card_colours_failure.ppm");
  program.RequestClose();
  EXPECT_EQ(program.WaitForExit(kCloseWithinMs), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, CardColours,
                         testing::Values(WindowCase{false, 1}, WindowCase{false, 2}, WindowCase{true, 1},
                                         WindowCase{true, 2}),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                           return std::string(info.param.large ? "Large" : "Normal") +
                                  (info.param.scale == 2 ? "4k" : "");
                         });

TEST(HoveredCard, EnlargedOverItsNeighboursWithFrame) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramUnderTest program(display, WithFixture(GridFixture("")));
  ASSERT_NO_FATAL_FAILURE(Start(program));
  // Slot 11: column 1, row 1, card at (340, 67), answered: hovered colour (130, 130, 130).
  constexpr Rgb kHovered{130, 130, 130};
  program.MoveMouse(340 + 150, 67 + 30);
  const PixelRect widened{340 + 345, 67 + 33, 80, 20};  // over column 2's empty card
  const PixelRect lowered{340 + 100, 67 + 68, 70, 8};   // over slot 12 below it
  const PixelRect leftFrame{340 - 8, 69 + 5, 6, 70};     // the frame's left strip
  const PixelRect topFrame{340 + 20, 69 - 8, 300, 6};    // the frame's top strip
  auto hovered = [&](const WindowImage& w) { return AreaIs(w, widened, kHovered); };
  const std::optional<WindowImage> shot = program.WaitForPixels(kPatienceMs, hovered);
  ASSERT_TRUE(shot.has_value());
  EXPECT_TRUE(AreaIs(*shot, widened, kHovered));
  EXPECT_TRUE(AreaIs(*shot, lowered, kHovered));
  EXPECT_TRUE(AreaIs(*shot, leftFrame, kHovered));
  EXPECT_TRUE(AreaIs(*shot, topFrame, kHovered));
  // Its neighbour above keeps its own colour, outside the frame.
  EXPECT_TRUE(AreaIs(*shot, BodyArea(10, false, 1), kDevices[10].body));

  // The pointer on the gap between two columns hovers neither card.
  program.MoveMouse(339, 67 + 30);
  const std::optional<WindowImage> gap =
      program.WaitForPixels(kPatienceMs, [&](const WindowImage& w) { return AreaIs(w, widened, kEmptySlot); });
  ASSERT_TRUE(gap.has_value());
  EXPECT_TRUE(AreaIs(*gap, widened, kEmptySlot));
  EXPECT_TRUE(AreaIs(*gap, BodyArea(11, false, 1), kDevices[11].body));
  if (HasFailure()) shot->SavePpm("hovered_card_failure.ppm");
  program.RequestClose();
  EXPECT_EQ(program.WaitForExit(kCloseWithinMs), 0);
}

TEST(CardClick, OpensPanelWithTheCardsValues) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramUnderTest program(display, WithFixture(GridFixture("")));
  ASSERT_NO_FATAL_FAILURE(Start(program));
  EXPECT_TRUE(WaitForOutput(program, "[FIXTURE] PANEL open=0", kPatienceMs)) << program.Output();
  // A click on an empty slot opens nothing.
  program.Click(340 + 100, 134 + 30);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(program.Output().find("open=1"), std::string::npos) << program.Output();

  const Origin slot2 = CardOf(2, false);
  program.Click(slot2.x + 150, slot2.y + 30);
  const std::string expected = "[FIXTURE] PANEL open=1 ip=" + DeviceIp(2) +
                               " host=dev2 vendor=Acme mac=AC:DE:48:00:00:02 os=0 generation=1";
  EXPECT_TRUE(WaitForOutput(program, expected, kPatienceMs)) << program.Output();
  program.RequestClose();
  EXPECT_EQ(program.WaitForExit(kCloseWithinMs), 0);
}

struct LayoutCase {
  const char* what;
  const char* extra;
  bool large;
};
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.what; }

class LargeLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(LargeLayout, AppearsAt41DevicesUnlessACycleRuns) {
  const LayoutCase& c = GetParam();
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramUnderTest program(display, WithFixture(GridFixture(std::string(c.extra) + "filler=41\n")));
  ASSERT_NO_FATAL_FAILURE(Start(program));
  program.MoveMouse(5, 700);
  // Slot 40: in the large grid column 2, row 12; in the normal grid not drawn at all.
  const PixelRect slot40 = BodyArea(40, true, 1);
  std::optional<WindowImage> shot;
  if (c.large) {
    shot = program.WaitForPixels(kPatienceMs, [&](const WindowImage& w) {
      return w.width() == 1900 && AreaIs(w, slot40, Rgb{100, 100, 100});
    });
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width(), 1900);
    EXPECT_EQ(shot->height(), 975);
    EXPECT_TRUE(AreaIs(*shot, slot40, Rgb{100, 100, 100}));
    EXPECT_TRUE(AreaIs(*shot, BodyArea(83, true, 1), kEmptySlot));
    EXPECT_TRUE(WaitForOutput(program, "[FIXTURE] LAYOUT large=1", kPatienceMs)) << program.Output();
  } else {
    // The normal grid's last card is drawn; a while later the window is still the normal one.
    shot = program.WaitForPixels(kPatienceMs, [&](const WindowImage& w) {
      return AreaIs(w, BodyArea(39, false, 1), Rgb{100, 100, 100});
    });
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(AreaIs(*shot, BodyArea(39, false, 1), Rgb{100, 100, 100}));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    shot = program.Grab();
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width(), 1350);
    EXPECT_EQ(program.Output().find("LAYOUT large=1"), std::string::npos);
  }
  if (HasFailure() && shot) shot->SavePpm("large_layout_failure.ppm");
  program.RequestClose();
  EXPECT_EQ(program.WaitForExit(kCloseWithinMs), 0);
}

INSTANTIATE_TEST_SUITE_P(Switch, LargeLayout,
                         testing::Values(LayoutCase{"no cycle running", "", true},
                                         LayoutCase{"cycle running", "scan_running=1\n", false}),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                           return std::string(info.param.large ? "NoCycle" : "DuringCycle");
                         });

}  // namespace
}  // namespace tarvolis::test
