// Layout check: whole frames of the grid, the hovered card, the analysis panel and the progress
// box drawn (without a window) with the embedded font and the widest values the program shows,
// in both layouts. Every text must stay inside the rectangle it is drawn on and inside the
// window, and texts of one rectangle must not run into each other.
//
// A text's rectangle is the last filled rectangle drawn before it that holds the middle of the
// text's left edge (the card, the button, the panel); none means the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/panel_tasks.h"
#include "identify/code_icons.h"
#include "identify/os_codes.h"
#include "identify/port_rules.h"
#include "model/device_table.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/renderer_test_hooks.h"
#include "platform/window.h"
#include "resources/resources.h"
#include "screen/analysis_panel.h"
#include "screen/button_bar.h"
#include "screen/dialogs.h"
#include "screen/main_screen.h"
#include "screen/progress.h"
#include "screen/ui_assets.h"

namespace tarvolis {
namespace {

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  bool Holds(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

struct DrawnText {
  std::string text;
  Box box;     // where the text itself lies
  int under;   // index of its rectangle in the rectangles; -1 for the window
};

std::vector<Box> g_rects;
std::vector<DrawnText> g_texts;

void SeeRect(double x, double y, double w, double h) {
  if (w > 0 && h > 0) g_rects.push_back({x, y, w, h});
}

// The fill of a bar starts at its background's corner with its height: the text on the bar
// belongs to the background.
bool IsFillOf(const Box& fill, const Box& background) {
  return fill.x == background.x && fill.y == background.y && fill.h == background.h &&
         fill.w <= background.w;
}

void SeeText(TextView text, double x, double y, double w, double h) {
  DrawnText t{TextToUtf8(text), {x, y, w, h}, -1};
  for (int i = static_cast<int>(g_rects.size()) - 1; i >= 0; --i) {
    const Box& r = g_rects[static_cast<size_t>(i)];
    if (!r.Holds(x + 0.5, y + h / 2)) continue;
    if (t.under >= 0 && !IsFillOf(g_rects[static_cast<size_t>(t.under)], r)) break;
    t.under = i;
  }
  g_texts.push_back(std::move(t));
}

// Texts that cross their rectangle or the window, and pairs that run into each other.
std::vector<std::string> LayoutFaults() {
  constexpr double kSlack = 0.01;
  const Box window{0, 0, static_cast<double>(LogicalWidth()), static_cast<double>(LogicalHeight())};
  std::vector<std::string> faults;
  auto describe = [](const DrawnText& t) {
    std::ostringstream out;
    out << "\"" << t.text << "\" at " << t.box.x << "," << t.box.y << " width " << t.box.w;
    return out.str();
  };
  for (const DrawnText& t : g_texts) {
    const Box& b = t.under >= 0 ? g_rects[static_cast<size_t>(t.under)] : window;
    if (t.box.x < b.x - kSlack || t.box.x + t.box.w > b.x + b.w + kSlack) {
      std::ostringstream out;
      out << describe(t) << " crosses its rectangle " << b.x << "," << b.y << " " << b.w << "x" << b.h;
      faults.push_back(out.str());
    }
    if (t.box.x < -kSlack || t.box.x + t.box.w > window.w + kSlack ||
        t.box.y + t.box.h > window.h + kSlack) {
      faults.push_back(describe(t) + " crosses the window");
    }
  }
  for (size_t i = 0; i < g_texts.size(); ++i) {
    for (size_t j = i + 1; j < g_texts.size(); ++j) {
      const DrawnText& a = g_texts[i];
      const DrawnText& b = g_texts[j];
      if (a.under != b.under || a.under < 0) continue;
      // A text drawn twice a unit apart is a shadow, not a collision.
      if (a.text == b.text && std::abs(a.box.x - b.box.x) <= 1 && std::abs(a.box.y - b.box.y) <= 1)
        continue;
      const double across = std::min(a.box.x + a.box.w, b.box.x + b.box.w) - std::max(a.box.x, b.box.x);
      const double down = std::min(a.box.y + a.box.h, b.box.y + b.box.h) - std::max(a.box.y, b.box.y);
      if (across > kSlack && down > std::min(a.box.h, b.box.h) / 2)
        faults.push_back(describe(a) + " runs into " + describe(b));
    }
  }
  return faults;
}

constexpr int64_t kNow = 50'000'000;

// The widest values a card and the panel can hold.
constexpr char16_t kIp[] = u"192.168.100.254";
constexpr char16_t kMac[] = u"AA:BB:CC:DD:EE:FF";
constexpr char16_t kSeen[] = u"2026-12-19 13:45";  // 16 characters, twice a normal time
constexpr char16_t kLongText[] =
    u"Dispositivo multimediale di rete con nome lunghissimo - Televisore smart - Altoparlante "
    u"intelligente";

int32_t LongestOsCode() {
  int32_t best = 1;
  for (int32_t code = 1; code < 30; ++code)
    if (OsName(code).size() > OsName(best).size()) best = code;
  return best;
}

class LayoutCheck : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // A fixed clock: the busiest worker started long before "now", and the caret is drawn (the
    // millisecond clock modulo 1000 below 600).
    SetFakeClock(kNow);
    ResetCoreStateForTest();
    Panel() = PanelState{};
    Dialogs() = DialogState{};
    UiAssets& assets = Assets();
    if (!assets.LargeFont) {
      assets.MainFont = LoadFont(FindResource("mono.dll"), 12);
      assets.SmallFont = LoadFont(FindResource("mono.dll"), 11);
      assets.LargeFont = LoadFont(FindResource("mono.dll"), 20);
      LoadCodeIcons();
    }
    SetFont(assets.MainFont);
    Shared().LargeLayout = GetParam();
    ApplyVirtualResolution();
    FillTable(GetParam() ? 84 : 40);
    SetRectDrawObserverForTest(SeeRect);
    SetTextDrawObserverForTest(SeeText);
  }
  void TearDown() override {
    SetRectDrawObserverForTest(nullptr);
    SetTextDrawObserverForTest(nullptr);
    Shared().LargeLayout = false;
    ApplyVirtualResolution();
    Panel() = PanelState{};
    Dialogs() = DialogState{};
    UseRealClock();
  }

  static void FillTable(int32_t count) {
    ScopedLock lock(Mutexes().StatusMutex);
    DeviceTable& d = Devices();
    const int32_t os = LongestOsCode();
    for (int32_t s = 0; s < count; ++s) {
      d.DeviceIp[s] = kIp;
      d.DeviceMac[s] = kMac;
      d.DeviceFirstSeen[s] = kSeen;
      d.DeviceHostNames[s] = kLongText;
      d.DeviceVendor[s] = kLongText;
      d.DeviceDescriptionShown[s] = kLongText;
      d.DeviceProbeNames[s] = u"SSH: SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3 | Server HTTP lighttpd/1.4.69";
      d.DeviceHttpServer[s] = u"lighttpd/1.4.69 (Debian GNU/Linux)";
      d.DeviceState[s] = kDeviceAnswered;
      d.DeviceAnswered[s] = s % 2;  // every other card waits for its answers: the dots
      d.DeviceTrusted[s] = 1;
      d.DeviceType[s] = 7;
      d.DeviceOsAssigned[s] = os;
      d.DeviceOsFinal[s] = os;
      d.DeviceOsScan[s] = os;
    }
    d.DeviceCount = count;
  }

  // One frame of the main screen with the pointer at (x, y), recorded.
  static std::vector<std::string> Frame(double x, double y) {
    g_rects.clear();
    g_texts.clear();
    SimulateMouseMove(x, y);
    DrawMainScreen();
    DrawProgressBar(127, 254);
    return LayoutFaults();
  }

  static double Pitch() { return Shared().LargeLayout.load() ? 316 : 338; }
  static int32_t Columns() { return Shared().LargeLayout.load() ? 6 : 4; }
  static int32_t Rows() { return Shared().LargeLayout.load() ? 14 : 10; }
};

std::string Joined(const std::vector<std::string>& faults) {
  std::string out;
  for (const std::string& f : faults) out += "\n  " + f;
  return out;
}

TEST_P(LayoutCheck, GridWithEveryColumnHoveredAndTheBusiestWorkerLine) {
  // Thirty workers at work; the one busy longest is W30.
  {
    ScopedLock lock(Mutexes().StatusMutex);
    SharedState& s = Shared();
    const int64_t now = NowMs();
    for (int32_t w = 0; w < 30; ++w) {
      s.WorkerState[w] = 9;  // the longest phase name
      s.WorkerIp[w] = kIp;
      s.WorkerSince[w] = now - (w == 29 ? 999'000 : 1'000);
    }
  }
  ASSERT_NE(BusiestWorkerText().find(u"W30  "), Text::npos);

  // All phases of the pending dots, none hovered.
  for (int32_t phase = 0; phase < 8; ++phase) {
    MainScreen().AnimPhase = phase;
    MainScreen().AnimPhaseNextAt = NowMs() + 60'000;
    EXPECT_EQ(Joined(Frame(-50, -50)), "") << "no card hovered, phase " << phase;
  }
  for (int32_t column = 0; column < Columns(); ++column) {
    for (int32_t row : {0, Rows() - 1}) {
      const double x = column * Pitch() + 2 + 20;
      const double y = row * 67 + 30;
      EXPECT_EQ(Joined(Frame(x, y)), "") << "card of column " << column << ", row " << row;
    }
  }
}

TEST_P(LayoutCheck, AnalysisPanelWithTheWidestRows) {
  PanelState& panel = Panel();
  panel.PanelOpen = 1;
  panel.PanelIp = kIp;
  panel.PanelMac = kMac;
  panel.PanelHost = kLongText;
  panel.PanelVendor = kLongText;
  {
    ScopedLock lock(Mutexes().StatusMutex);
    Devices().DeviceIdentifiedName[0] = kLongText;
    Devices().DeviceModel[0] = kLongText;
    PanelTaskState& t = PanelTasks();
    t.PopupPortsText = PortsSummary(u"22, 80, 111, 139, 445, 3389, 5357, 8081, 49152, 62078");
    t.PopupSshText = u"SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3";
    t.Popup8081Text = u"HTTP/1.1 200 OK";
    t.PopupHttpText = u"HTTP/1.1 200 OK\nServer: lighttpd/1.4.69\nContent-Type: text/html";
    t.StimIp = kIp;
    t.IcmpTestIp = kIp;
  }
  // Each stimulation phase in turn, the ping results, and the full-scan states.
  const char16_t* phases[] = {u"ARP / presenza...",         u"Sonda porte standard...",
                              u"Handshake servizi rilevati...", u"Richiesta HTTP...",
                              u"Rilevazione modello...",    u"Sonda protocollo Tuya 6668..."};
  const char16_t* pings[] = {u"Nessuna risposta ICMP", u"Risposta in 1234ms",
                             u"Impossibile avviare ping"};
  const double x = GetParam() ? 525 + 100 : 250 + 100;
  const double y = GetParam() ? 202 + 280 : 70 + 280;
  for (size_t i = 0; i < std::size(phases); ++i) {
    {
      ScopedLock lock(Mutexes().StatusMutex);
      PanelTasks().StimBusy = 1;
      PanelTasks().StimPhaseText = phases[i];
      PanelTasks().IcmpTestResult = pings[i % std::size(pings)];
    }
    EXPECT_EQ(Joined(Frame(x, y)), "") << TextToUtf8(phases[i]);
  }
  {
    ScopedLock lock(Mutexes().StatusMutex);
    PanelTasks().StimBusy = 0;
    PanelTasks().StimGotAnswers = 0;
    PanelTasks().StimPhaseText = u"Completata - nessuna nuova risposta";
  }
  panel.FullScanIp = kIp;
  panel.FullScanState = 3;
  panel.FullScanShownCount = 0;
  panel.FullScanPorts = u"22, 80, 8443";
  EXPECT_EQ(Joined(Frame(x, y)), "") << "stimulation done, full scan cancelled";
  SetBanner(u"Log dispositivo salvato: AA-BB-CC-DD-EE-FF_19_Dec_2026_13-45-10.txt", false,
            NowMs() + 5000);
  EXPECT_EQ(Joined(Frame(x, y)), "") << "with the device-log banner";

  Dialogs().IconChooserOpen = 1;
  EXPECT_EQ(Joined(Frame(x, y)), "") << "icon chooser";
}

TEST_P(LayoutCheck, RecipientDialogWithTheLongestAddresses) {
  // 99 and 100 characters (the most the dialog takes): wider than the input field in the
  // embedded font, so the field shows the part around the caret.
  const Text local99 = Text(u"alert.recipient.") + Text(99 - 16 - 12, u'x') + u"@example.com";
  const Text addresses[] = {local99, local99 + u"m"};
  ASSERT_EQ(addresses[0].size(), 99u);
  ASSERT_EQ(addresses[1].size(), 100u);
  const double fieldLeft = GetParam() ? 480 : 205;
  DialogState& d = Dialogs();
  for (const Text& address : addresses) {
    d.RecipientEditText = d.RecipientOriginal = address;
    d.RecipientDialogOpen = 1;
    d.RecipientFirstShown = 0;
    for (int32_t caret : {static_cast<int32_t>(address.size()), 0, 50, 99}) {
      d.RecipientCursor = caret;
      const std::string where = std::to_string(address.size()) + " characters, caret at " +
                                std::to_string(caret);
      EXPECT_EQ(Joined(Frame(-50, -50)), "") << where;
      // The caret (2 x 26 at y 67) lies inside the field.
      const auto isCaret = [](const Box& r) { return r.w == 2 && r.h == 26 && r.y == 67; };
      ASSERT_EQ(std::count_if(g_rects.begin(), g_rects.end(), isCaret), 1) << where;
      const Box caretBox = *std::find_if(g_rects.begin(), g_rects.end(), isCaret);
      EXPECT_GE(caretBox.x, fieldLeft + 8) << where;
      EXPECT_LE(caretBox.x + caretBox.w, fieldLeft + 940) << where;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutCheck, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Large" : "Normal");
                         });

}  // namespace
}  // namespace tarvolis
