// The recipient and name dialogs and the icon chooser driven frame by frame with simulated keys,
// typed text and clicks on a fresh state; the lists write into a temporary folder.
#include "screen/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "identify/code_icons.h"
#include "model/device_table.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/renderer_test_hooks.h"
#include "resources/resources.h"
#include "screen/main_screen.h"
#include "screen/ui_assets.h"
#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

constexpr int64_t kNow = 9000000;
constexpr char16_t kMac[] = u"00:1B:2C:3D:4E:01";

class DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetCoreStateForTest();
    ResetUserListsForTest();
    Dialogs() = DialogState{};
    MainScreen().MouseHitLatch = 0;
    std::filesystem::create_directories(std::filesystem::path(folder_.path()) / "CACHE");
    SetAppPaths(folder_.path());
    SetFakeClock(kNow);
    FlushKeys();
    UiAssets& assets = Assets();
    if (!assets.LargeFont) {
      assets.MainFont = LoadFont(FindResource("mono.dll"), 12);
      assets.SmallFont = LoadFont(FindResource("mono.dll"), 11);
      assets.LargeFont = LoadFont(FindResource("mono.dll"), 20);
    }
    savedIcons_ = TypeIcons;
  }
  void TearDown() override {
    TypeIcons = savedIcons_;
    Dialogs() = DialogState{};
    MainScreen().MouseHitLatch = 0;
    UseRealClock();
    FlushKeys();
  }

  static void OpenRecipient(TextView text) {
    DialogState& d = Dialogs();
    d.RecipientEditText = d.RecipientOriginal = Text(text);
    d.RecipientCursor = static_cast<int32_t>(text.size());
    d.RecipientDialogOpen = 1;
  }
  static void OpenName(int32_t slot, TextView text) {
    DialogState& d = Dialogs();
    d.NameDialogSlot = slot;
    d.NameDialogText = d.NameDialogOriginal = Text(text);
    d.NameDialogCursor = static_cast<int32_t>(text.size());
    d.NameDialogOpen = 1;
  }
  // One frame with the given keys pressed and text typed before it.
  static void Frame(void (*dialog)(), std::initializer_list<int> keys = {}, TextView typed = u"") {
    for (int key : keys) SimulateKeyPress(key);
    SimulateTypedText(typed);
    dialog();
  }
  static void AddDevice(TextView mac, int32_t type) {
    DeviceTable& d = Devices();
    const int32_t slot = d.DeviceCount.load();
    d.DeviceMac[static_cast<size_t>(slot)] = Text(mac);
    d.DeviceType[static_cast<size_t>(slot)] = type;
    d.DeviceCount = slot + 1;
  }

  test::TempFolder folder_;
  std::array<Image, kTypeIconSlots> savedIcons_{};
};

TEST_F(DialogTest, CaretKeysAndDeletionEditAtTheCaret) {
  struct Step {
    std::initializer_list<int> keys;
    const char16_t* typed;
    const char16_t* text;
    int32_t caret;
  };
  // Starts from "abc" with the caret at the end.
  const Step steps[] = {
      {{kKeyRight}, u"", u"abc", 3},            // no move past the end
      {{kKeyLeft}, u"X", u"abXc", 3},           // typed text goes in at the caret
      {{kKeyHome}, u"", u"abXc", 0},
      {{kKeyLeft}, u"", u"abXc", 0},            // no move before the start
      {{kKeyBackspace}, u"", u"abXc", 0},       // nothing before the caret
      {{kKeyDelete}, u"", u"bXc", 0},
      {{kKeyRight}, u"", u"bXc", 1},
      {{kKeyBackspace}, u"", u"Xc", 0},
      {{kKeyEnd}, u"", u"Xc", 2},
      {{kKeyDelete}, u"", u"Xc", 2},            // nothing after the caret
      {{kKeyBackspace}, u"yz", u"Xyz", 3},
  };
  OpenRecipient(u"abc");
  for (const Step& s : steps) {
    Frame(&EditAlertRecipientDialog, s.keys, s.typed);
    const DialogState& d = Dialogs();
    ASSERT_EQ(d.RecipientEditText, Text(s.text)) << "after typing '" << TextToUtf8(s.typed) << "'";
    ASSERT_EQ(d.RecipientCursor, s.caret) << TextToUtf8(s.text);
    ASSERT_EQ(d.RecipientDialogOpen, 1);
  }
}

TEST_F(DialogTest, EachDialogAcceptsOnlyItsCharactersUpToItsLimit) {
  OpenRecipient(u"");
  Frame(&EditAlertRecipientDialog, {}, u"a\u00e8\tb~\u007f");
  EXPECT_EQ(Dialogs().RecipientEditText, u"ab~") << "only codes 32 to 126 in an address";
  Frame(&EditAlertRecipientDialog, {}, Text(120, u'x'));
  EXPECT_EQ(Dialogs().RecipientEditText.size(), 100u);
  EXPECT_EQ(Dialogs().RecipientCursor, 100);

  OpenName(0, u"");
  Frame(&EditDeviceNameDialog, {}, u"Caff\u00e8|Bar \u20ac");
  EXPECT_EQ(Dialogs().NameDialogText, u"Caff\u00e8Bar \u20ac") << "'|' is the list's separator";
  Frame(&EditDeviceNameDialog, {}, Text(60, u'n'));
  EXPECT_EQ(Dialogs().NameDialogText.size(), 60u) << "the 61st character is refused";
  Frame(&EditDeviceNameDialog, {kKeyHome}, u"Q");
  EXPECT_EQ(Dialogs().NameDialogText.front(), u'C') << "also when inserting at the start";
}

TEST_F(DialogTest, RecipientEnterSavesAValidAddressAndSwitchesAlertsOn) {
  SetAlertRecipient(u"old@example.com");
  EmailAlertEnabled() = 0;
  OpenRecipient(u"old@example.com");
  Frame(&EditAlertRecipientDialog, {kKeyHome, kKeyEnd, kKeyBackspace}, u"");
  for (int i = 0; i < 15; ++i) Frame(&EditAlertRecipientDialog, {kKeyBackspace});
  Frame(&EditAlertRecipientDialog, {}, u"  me@example.org ");
  Frame(&EditAlertRecipientDialog, {kKeyEnter}, u"zz");

  EXPECT_EQ(Dialogs().RecipientDialogOpen, 0);
  EXPECT_EQ(AlertRecipient(), u"me@example.org") << "stored trimmed";
  EXPECT_EQ(EmailAlertEnabled().load(), 1);
  const StatusBanner banner = ReadBanner();
  EXPECT_EQ(banner.text, u"Indirizzo ALERT EMAIL salvato - invio ON");
  EXPECT_FALSE(banner.isError);
  EXPECT_EQ(banner.until, kNow + 3500);
  EXPECT_EQ(NextTypedChar(), 0) << "pending characters are flushed";

  // The saved settings come back from the file.
  SetAlertRecipient(u"");
  EmailAlertEnabled() = 0;
  LoadEmailAlertConfig();
  EXPECT_EQ(AlertRecipient(), u"me@example.org");
  EXPECT_EQ(EmailAlertEnabled().load(), 1);
}

TEST_F(DialogTest, RecipientRefusesAnInvalidAddressAndEscapeKeepsTheStoredOne) {
  SetAlertRecipient(u"kept@example.com");
  EmailAlertEnabled() = 0;
  OpenRecipient(u"kept@example.com");
  Frame(&EditAlertRecipientDialog, {kKeyHome}, u"x ");
  ASSERT_EQ(Dialogs().RecipientEditText, u"x kept@example.com");

  Frame(&EditAlertRecipientDialog, {kKeyEnter}, u"y");
  const DialogState& d = Dialogs();
  EXPECT_EQ(d.RecipientDialogOpen, 1) << "the dialog stays open";
  EXPECT_EQ(d.RecipientEditText, u"x ykept@example.com") << "editing goes on in the same frame";
  StatusBanner banner = ReadBanner();
  EXPECT_EQ(banner.text, u"Indirizzo email non valido");
  EXPECT_TRUE(banner.isError);
  EXPECT_EQ(banner.until, kNow + 3500);
  EXPECT_EQ(AlertRecipient(), u"kept@example.com");

  Frame(&EditAlertRecipientDialog, {kKeyEscape, kKeyEnter}, u"z");
  EXPECT_EQ(d.RecipientDialogOpen, 0);
  EXPECT_EQ(d.RecipientEditText, u"kept@example.com") << "the text returns to its opening value";
  EXPECT_EQ(AlertRecipient(), u"kept@example.com");
  EXPECT_EQ(EmailAlertEnabled().load(), 0);
  EXPECT_EQ(KeyHit(kKeyEnter), 0) << "keys are flushed";
  EXPECT_EQ(NextTypedChar(), 0);
}

TEST_F(DialogTest, NameEnterStoresTrimmedNameAndAnEmptyOneRemovesIt) {
  AddDevice(u"00:1B:2C:3D:4E:00", 3);
  AddDevice(kMac, 3);
  OpenName(1, u"");
  Frame(&EditDeviceNameDialog, {}, u"  Stampante ufficio ");
  Frame(&EditDeviceNameDialog, {kKeyEnter});
  EXPECT_EQ(Dialogs().NameDialogOpen, 0);
  EXPECT_EQ(CustomNameFor(kMac, u""), u"Stampante ufficio");
  EXPECT_EQ(Devices().DeviceCustomName[1], u"Stampante ufficio");
  EXPECT_EQ(Devices().DeviceCustomName[0], u"") << "only the named slot changes";
  StatusBanner banner = ReadBanner();
  EXPECT_EQ(banner.text, u"Nome dispositivo salvato");
  EXPECT_EQ(banner.until, kNow + 2500);

  // The name survives a reload of the list.
  LoadDeviceNames();
  EXPECT_EQ(CustomNameFor(kMac, u""), u"Stampante ufficio");

  OpenName(1, CustomNameFor(kMac, u""));
  for (int i = 0; i < 17; ++i) Frame(&EditDeviceNameDialog, {kKeyBackspace});
  ASSERT_EQ(Dialogs().NameDialogText, u"");
  SetBanner(u"", false, 0);
  Frame(&EditDeviceNameDialog, {kKeyEnter});
  EXPECT_EQ(CustomNameFor(kMac, u""), u"");
  EXPECT_EQ(Devices().DeviceCustomName[1], u"");
  EXPECT_EQ(ReadBanner().text, u"Nome dispositivo salvato");
}

TEST_F(DialogTest, NameForASlotOutsideTheTableSavesNothingButCloses) {
  AddDevice(kMac, 3);
  for (int32_t slot : {-1, 1, MaxDevices, 100000}) {
    SetBanner(u"", false, 0);
    OpenName(slot, u"Fantasma");
    Frame(&EditDeviceNameDialog, {kKeyEnter});
    EXPECT_EQ(Dialogs().NameDialogOpen, 0) << slot;
    EXPECT_EQ(ReadBanner().text, u"Nome dispositivo salvato") << slot;
  }
  EXPECT_EQ(CustomNameFor(kMac, u""), u"");
  EXPECT_EQ(Devices().DeviceCustomName[0], u"");

  OpenName(0, u"Vero");
  Frame(&EditDeviceNameDialog, {kKeyEscape});
  EXPECT_EQ(CustomNameFor(kMac, u""), u"") << "Escape stores nothing";
  EXPECT_EQ(Dialogs().NameDialogText, u"Vero");
}

TEST_F(DialogTest, AClickInTheFieldPutsTheCaretNearestTheCharacterMiddle) {
  SetFont(Assets().LargeFont);
  const Text text = u"abcd";
  const double left = 205 + 8;
  const double wA = TextWidth(u"a");
  const double wB = TextWidth(u"b");
  ASSERT_GT(wA, 2) << "the embedded font measures";
  const double midB = left + wA + static_cast<int>(wB) / 2;
  struct Case {
    double x, y;
    int32_t caret;
  };
  const Case cases[] = {
      {205, 80, 0},          // left of the first character, on the field's edge
      {left + wA - 1, 61, 1}, // right of a's middle, left of b's: before b; top edge
      {midB - 1, 99, 1},      // bottom edge
      {midB, 80, 2},         // on b's middle: after b
      {205 + 940, 80, 4},    // right of the last character: the end
      {205 + 941, 80, 2},    // beside the field: no move
      {300, 60, 2},          // above the field: no move
      {300, 100, 2},         // below it
  };
  for (const Case& c : cases) {
    OpenRecipient(text);
    Dialogs().RecipientCursor = 2;
    SimulateMouseMove(c.x, c.y);
    MainScreen().MouseHitLatch = 1;
    EditAlertRecipientDialog();
    EXPECT_EQ(Dialogs().RecipientCursor, c.caret) << c.x << "," << c.y;
    EXPECT_EQ(MainScreen().MouseHitLatch, 0) << "the click is taken wherever it is";
  }
  // The large layout moves the field to 480.
  Shared().LargeLayout = true;
  OpenName(0, text);
  SimulateMouseMove(480 + 8 + 1, 80);
  MainScreen().MouseHitLatch = 1;
  EditDeviceNameDialog();
  EXPECT_EQ(Dialogs().NameDialogCursor, 0);
  Shared().LargeLayout = false;
}

// What a frame drew in the input field: the edit text (LargeFont at y 69) and the caret.
struct FieldDrawn {
  Text text;
  double textX = -1;
  double caretX = -1;
};
FieldDrawn g_field;

void SeeFieldText(TextView text, double x, double y, double, double) {
  if (y == 69) g_field = {Text(text), x, g_field.caretX};
}
void SeeFieldRect(double x, double y, double w, double h) {
  if (w == 2 && h == 26 && y == 67) g_field.caretX = x;
}

TEST_F(DialogTest, ATextWiderThanTheFieldScrollsWithTheCaretAndClicksLandWhereShown) {
  SetFont(Assets().LargeFont);
  // 100 characters, all different but for the last six: a wrong shown part cannot pass.
  Text text;
  for (int i = 0; i < 100; ++i) text += static_cast<char16_t>(33 + i % 94);
  const double w = TextWidth(u"x");
  ASSERT_EQ(TextWidth(text), 100 * w) << "the embedded font is monospaced";
  const int32_t fit = static_cast<int32_t>((940 - 16) / w);  // characters the field shows
  ASSERT_LT(fit, 100);
  ASSERT_GT(fit, 10);

  SetFakeClock(kNow - kNow % 1000);  // the caret is drawn
  SetTextDrawObserverForTest(SeeFieldText);
  SetRectDrawObserverForTest(SeeFieldRect);
  // Checks the frame just drawn: the field shows text[first ..] as far as it fits, with the caret
  // after the shown characters before it.
  const auto expectShown = [&](int32_t caret, int32_t first, const std::string& step) {
    const DialogState& d = Dialogs();
    EXPECT_EQ(d.RecipientCursor, caret) << step;
    const Text& now = d.RecipientEditText;
    const size_t length = std::min<size_t>(now.size() - static_cast<size_t>(first), static_cast<size_t>(fit));
    EXPECT_EQ(g_field.text, now.substr(static_cast<size_t>(first), length)) << step;
    EXPECT_EQ(g_field.textX, 205 + 8) << step;
    EXPECT_EQ(g_field.caretX, 205 + 8 + (caret - first) * w) << step;
  };
  struct Step {
    const char* what;
    int key;     // pressed before each frame; 0 for none
    int frames;
    int32_t caret, first;
  };
  const Step steps[] = {
      {"opened with the caret at the end", 0, 1, 100, 100 - fit},
      {"Home", kKeyHome, 1, 0, 0},
      {"Right inside the shown part", kKeyRight, 3, 3, 0},
      {"End", kKeyEnd, 1, 100, 100 - fit},
      {"Left to the first shown character", kKeyLeft, fit, 100 - fit, 100 - fit},
      {"one more Left scrolls by one", kKeyLeft, 1, 99 - fit, 99 - fit},
      {"Right back inside the shown part does not scroll", kKeyRight, 2, 101 - fit, 99 - fit},
  };
  OpenRecipient(text);
  for (const Step& s : steps) {
    for (int i = 0; i < s.frames; ++i)
      Frame(&EditAlertRecipientDialog, s.key ? std::initializer_list<int>{s.key}
                                             : std::initializer_list<int>{});
    expectShown(s.caret, s.first, s.what);
  }
  // Deleting from the end until the rest fits brings the start back into the field.
  Frame(&EditAlertRecipientDialog, {kKeyEnd});
  while (Dialogs().RecipientEditText.size() > static_cast<size_t>(fit))
    Frame(&EditAlertRecipientDialog, {kKeyBackspace});
  expectShown(fit, 0, "the rest fits");

  // Clicks on the scrolled field: the caret goes next to the character shown under the pointer.
  struct Click {
    double x;
    int32_t caret;
  };
  const int32_t first = 100 - fit;
  const Click clicks[] = {
      {205, first},                                // the field's left edge
      {205 + 8 + 5 * w + 1, first + 5},            // left half of the sixth shown character
      {205 + 8 + 5 * w + std::trunc(w / 2), first + 6},  // its middle
      {205 + 940, 100},                            // the right edge: the end
  };
  for (const Click& c : clicks) {
    OpenRecipient(text);
    Frame(&EditAlertRecipientDialog);  // shows the end of the text
    SimulateMouseMove(c.x, 80);
    MainScreen().MouseHitLatch = 1;
    EditAlertRecipientDialog();
    EXPECT_EQ(Dialogs().RecipientCursor, c.caret) << "click at " << c.x;
    expectShown(c.caret, first, "after the click at " + std::to_string(c.x));
  }
  SetTextDrawObserverForTest(nullptr);
  SetRectDrawObserverForTest(nullptr);
}

// ---- Icon chooser --------------------------------------------------------------------------------

// Offers the first `count` codes from 1 upward, skipping `gap`; fake handles are enough to count.
void LoadIcons(int32_t count, int32_t gap = -1) {
  TypeIcons.fill(Image{});
  TypeIcons[0] = Image{1};  // code 0 is never offered
  for (int32_t code = 1; count > 0 && code < kTypeIconSlots; ++code) {
    if (code == gap) continue;
    TypeIcons[static_cast<size_t>(code)] = Image{1};
    --count;
  }
}

TEST_F(DialogTest, LoadedIconsAreCountedFromCodeOneSkippingGaps) {
  LoadIcons(3, 2);
  EXPECT_EQ(LoadedTypeIconCount(), 3);
  EXPECT_EQ(NthLoadedTypeIcon(0), 1);
  EXPECT_EQ(NthLoadedTypeIcon(1), 3);
  EXPECT_EQ(NthLoadedTypeIcon(2), 4);
  EXPECT_EQ(NthLoadedTypeIcon(3), -1);
  EXPECT_EQ(NthLoadedTypeIcon(-1), -1);
  EXPECT_EQ(LoadedTypeIcon(0), 0);
  EXPECT_EQ(LoadedTypeIcon(2), 0);
  EXPECT_EQ(LoadedTypeIcon(3), 1);
  EXPECT_EQ(LoadedTypeIcon(kTypeIconSlots), 0);
  EXPECT_EQ(LoadedTypeIcon(-5), 0);
}

// A click of this frame at (x, y) on the chooser of slot 0.
void ClickChooser(double x, double y, int32_t slot = 0) {
  Dialogs().IconChooserOpen = 1;
  MainScreen().MouseHitLatch = 1;
  IconChooserDialog(slot, x, y);
}

TEST_F(DialogTest, ChooserRowsFollowTheIconCountAndACellClickStoresItsCode) {
  struct Case {
    int32_t icons;
    int32_t panelHeight;
  };
  const Case cases[] = {{60, 441}, {61, 511}, {12, 161}, {13, 231}};
  AddDevice(kMac, 7);
  for (const Case& c : cases) {
    LoadIcons(c.icons);
    const int32_t y0 = (710 - c.panelHeight) / 2;
    const int32_t last = c.icons - 1;
    // The last icon's cell, at its far corner inside.
    const double x = 351 + 12 + 52 * (last % 12) + 51.5;
    const double y = y0 + 38 + 70 * (last / 12) + 69.5;
    SetBanner(u"", false, 0);
    ClickChooser(x, y);
    EXPECT_EQ(IconOverrideFor(kMac, u""), NthLoadedTypeIcon(last)) << c.icons;
    EXPECT_EQ(Dialogs().IconChooserOpen, 0) << c.icons;
    const StatusBanner banner = ReadBanner();
    EXPECT_EQ(banner.text, u"Icona manuale salvata per il dispositivo") << c.icons;
    EXPECT_EQ(banner.until, kNow + 2500);
    // The restore button sits at the panel's bottom: its top-left corner is inside.
    ClickChooser(351 + 12, y0 + c.panelHeight - 53 + 10);
    EXPECT_EQ(IconOverrideFor(kMac, u""), -1) << c.icons;
    EXPECT_EQ(ReadBanner().text, u"Ripristinata l'icona automatica") << c.icons;
  }
}

TEST_F(DialogTest, ChooserIgnoresEmptyCellsAndPanelEdges) {
  LoadIcons(13);
  AddDevice(kMac, 7);
  const int32_t y0 = (710 - 231) / 2;
  struct Case {
    double x, y;
  };
  const Case misses[] = {
      {351 + 12 + 52 * 1 + 10, y0 + 38 + 70 + 10},  // cell 13: no icon
      {351 + 11.5, y0 + 50},                        // left of the first cell
      {351 + 12 + 52 * 12, y0 + 50},                // right of the last column
      {351 + 172.5, y0 + 231 - 53 + 20},            // right of the restore button
      {351 + 545, y0 + 231 - 53 + 20},              // left of the cancel button
      {351 + 600, y0 + 231 - 53 + 36},              // below the buttons
  };
  for (const Case& c : misses) {
    ClickChooser(c.x, c.y);
    EXPECT_EQ(Dialogs().IconChooserOpen, 1) << c.x << "," << c.y;
    EXPECT_EQ(MainScreen().MouseHitLatch, 1) << "the click stays for others";
  }
  EXPECT_EQ(IconOverrideFor(kMac, u""), -1);

  // ANNULLA closes without touching the list or the banner.
  SetIconOverride(kMac, u"", 5);
  SetBanner(u"", false, 0);
  ClickChooser(351 + 636, y0 + 231 - 53 + 35);
  EXPECT_EQ(Dialogs().IconChooserOpen, 0);
  EXPECT_EQ(MainScreen().MouseHitLatch, 0);
  EXPECT_EQ(IconOverrideFor(kMac, u""), 5);
  EXPECT_EQ(ReadBanner().text, u"");
}

TEST_F(DialogTest, ChooserInTheLargeLayoutAndForMissingSlots) {
  LoadIcons(0);
  AddDevice(kMac, 7);
  // No icon at all: one empty row, H = 161; the restore button still works.
  Shared().LargeLayout = true;
  const int32_t y0 = (975 - 161) / 2;
  ClickChooser(626 + 172, y0 + 161 - 53 + 35);
  EXPECT_EQ(Dialogs().IconChooserOpen, 0);
  EXPECT_EQ(ReadBanner().text, u"Ripristinata l'icona automatica");
  EXPECT_TRUE(std::filesystem::exists(Paths().IconOverridePath)) << "the file is rewritten";
  Shared().LargeLayout = false;

  for (int32_t slot : {-1, MaxDevices}) {
    Dialogs().IconChooserOpen = 1;
    IconChooserDialog(slot, 0, 0);
    EXPECT_EQ(Dialogs().IconChooserOpen, 0) << slot;
  }
}

}  // namespace
}  // namespace tarvolis
