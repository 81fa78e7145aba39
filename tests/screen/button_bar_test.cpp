// The bottom buttons without a window: hit boxes, what a click does with a fresh state, the
// banner and warning timing, the screenshot name and the layout switch's flags.
#include "screen/button_bar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/alert_arming.h"
#include "app/scan_log.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"
#include "screen/analysis_panel.h"
#include "screen/dialogs.h"
#include "screen/main_screen.h"
#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

constexpr int64_t kNow = 7000000;

// The files the buttons asked the text editor to open (the real editor is never started).
std::vector<std::string> g_editedFiles;
bool RecordEditor(const std::string& path) {
  g_editedFiles.push_back(path);
  return true;
}

class ButtonBar : public testing::Test {
 protected:
  void SetUp() override {
    ResetCoreStateForTest();
    ResetUserListsForTest();
    Dialogs() = DialogState{};
    Panel().PanelOpen = 0;
    MainScreen().MouseHitLatch = 0;
    dir_ = folder_.path();
    std::filesystem::create_directories(dir_ / "CACHE");
    SetAppPaths(dir_.string());
    SetFakeClock(kNow);
    g_editedFiles.clear();
    SetTextEditorStarterForTest(&RecordEditor);
  }
  void TearDown() override {
    SetTextEditorStarterForTest(nullptr);
    UseRealClock();
    Panel().PanelOpen = 0;
  }

  // A click of this frame at (x, y) logical units, then one button's frame.
  static void ClickOn(double x, double y, void (*button)()) {
    SimulateMouseMove(x, y);
    MainScreen().MouseHitLatch = 1;
    button();
  }

  test::TempFolder folder_;
  std::filesystem::path dir_;
};

TEST_F(ButtonBar, HitBoxesIncludeTheirBoundsAndIgnoreThePointerUnderThePanel) {
  struct Case {
    double x, y;
    bool large;
    bool inside;  // SALVA LOG, 40 .. 130 x 675 .. 705 (940 .. 970 large)
  };
  const Case cases[] = {
      {40, 675, false, true},   {130, 705, false, true},  {130.9, 705.9, false, true},
      {39.9, 690, false, false}, {131, 690, false, false}, {80, 674, false, false},
      {80, 706, false, false},  {80, 940, true, true},    {80, 690, true, false},
  };
  for (const Case& c : cases) {
    Shared().LargeLayout = c.large;
    SimulateMouseMove(c.x, c.y);
    EXPECT_EQ(PointerOnButton(40, 130), c.inside) << c.x << "," << c.y << (c.large ? " large" : "");
  }
  Shared().LargeLayout = false;
  SimulateMouseMove(80, 690);
  Panel().PanelOpen = 1;
  EXPECT_FALSE(PointerOnButton(40, 130));
}

TEST_F(ButtonBar, PauseFlipsOnEachClickAndTakesTheLatch) {
  ClickOn(400, 690, &PauseButton);
  EXPECT_TRUE(Shared().Paused.load());
  EXPECT_EQ(MainScreen().MouseHitLatch, 0) << "the click is taken";
  ClickOn(355, 675, &PauseButton);
  EXPECT_FALSE(Shared().Paused.load());

  ClickOn(350, 690, &PauseButton);
  EXPECT_FALSE(Shared().Paused.load()) << "a click beside the button";
  EXPECT_EQ(MainScreen().MouseHitLatch, 1) << "left for other widgets";

  Panel().PanelOpen = 1;
  ClickOn(400, 690, &PauseButton);
  EXPECT_FALSE(Shared().Paused.load()) << "no button reacts under the panel";
}

TEST_F(ButtonBar, SaveLogIsRefusedInTheFirstCycle) {
  ClickOn(60, 690, &SaveLogButton);
  StatusBanner banner = ReadBanner();
  EXPECT_EQ(banner.text, u"Il salvataggio log puo' essere effettuato solo dal secondo ciclo in poi");
  EXPECT_TRUE(banner.isError);
  EXPECT_EQ(banner.until, kNow + 4000);
  EXPECT_TRUE(g_editedFiles.empty());

  SetBanner(u"", false, 0);
  Shared().CycleNumber = 2;
  ClickOn(60, 690, &SaveLogButton);
  EXPECT_EQ(ReadBanner().text, u"") << "from cycle 2 the log is written without a refusal";
  EXPECT_EQ(MainScreen().MouseHitLatch, 0);
  ASSERT_EQ(g_editedFiles.size(), 1u) << "the written log is opened in the editor";
  EXPECT_EQ(std::filesystem::path(g_editedFiles[0]).parent_path(), dir_ / "LOG");
  EXPECT_TRUE(std::filesystem::is_regular_file(g_editedFiles[0]));
}

TEST_F(ButtonBar, AlertSwitchNeedsAValidRecipientElseOpensTheDialog) {
  // No valid recipient: a click on the ON/OFF box opens the dialog instead of switching.
  SetAlertRecipient(u"nobody");
  FlushKeys();
  SimulateKeyPress(kKeyT);
  ClickOn(600, 690, &AlertEmailButton);
  EXPECT_EQ(EmailAlertEnabled().load(), 0);
  DialogState& d = Dialogs();
  EXPECT_EQ(d.RecipientDialogOpen, 1);
  EXPECT_EQ(d.RecipientEditText, u"nobody");
  EXPECT_EQ(d.RecipientOriginal, u"nobody");
  EXPECT_EQ(d.RecipientCursor, 6);
  EXPECT_EQ(KeyHit(kKeyT), 0) << "pending key presses are discarded";

  // A valid recipient: the box switches and the file follows.
  Dialogs() = DialogState{};
  SetAlertRecipient(u"rete@example.com");
  ClickOn(640, 705, &AlertEmailButton);
  EXPECT_EQ(EmailAlertEnabled().load(), 1);
  EXPECT_EQ(Dialogs().RecipientDialogOpen, 0);
  EXPECT_EQ(ReadFileBytes(Paths().EmailAlertPath).value_or(""), "1\r\nrete@example.com\r\n");
  ClickOn(592, 690, &AlertEmailButton);
  EXPECT_EQ(EmailAlertEnabled().load(), 0);
  EXPECT_EQ(ReadFileBytes(Paths().EmailAlertPath).value_or(""), "0\r\nrete@example.com\r\n");

  // The left part always opens the dialog.
  ClickOn(591, 690, &AlertEmailButton);
  EXPECT_EQ(Dialogs().RecipientDialogOpen, 1);
  EXPECT_EQ(EmailAlertEnabled().load(), 0);

  // A switch whose file cannot be written still flips in memory.
  Dialogs() = DialogState{};
  std::filesystem::create_directory(Paths().EmailAlertPath + ".tmp");
  ClickOn(600, 690, &AlertEmailButton);
  EXPECT_EQ(EmailAlertEnabled().load(), 1);
  EXPECT_EQ(ReadFileBytes(Paths().EmailAlertPath).value_or(""), "0\r\nrete@example.com\r\n")
      << "the file keeps its old contents";
}

TEST_F(ButtonBar, AlertButtonArmsTheAlertsTwentySecondsIntoCycleTwo) {
  Shared().CycleNumber = 2;
  Shared().Cycle2Start = kNow - 19999;
  SimulateMouseMove(10, 10);
  AlertEmailButton();
  EXPECT_FALSE(Shared().AlertArmed.load());
  AdvanceFakeClock(1);
  AlertEmailButton();
  EXPECT_TRUE(Shared().AlertArmed.load());
  EXPECT_FALSE(ReadBanner().text.empty()) << "arming tells it with a banner";
}

TEST_F(ButtonBar, BannerAndLimitWarningAreClearedOnceTheirTimeHasPassed) {
  SetBanner(u"vecchio", false, kNow - 1);
  UpdateStatusBanner();
  EXPECT_EQ(ReadBanner().text, u"") << "a banner already past is cleared in the next frame";

  SetBanner(u"nuovo", true, kNow + 5000);
  AdvanceFakeClock(4999);
  UpdateStatusBanner();
  EXPECT_EQ(ReadBanner().text, u"nuovo");
  AdvanceFakeClock(1);
  UpdateStatusBanner();
  EXPECT_EQ(ReadBanner().text, u"");

  Shared().DeviceLimitWarningUntil = NowMs() + 8000;
  AdvanceFakeClock(7999);
  UpdateDeviceLimitWarning();
  EXPECT_GT(Shared().DeviceLimitWarningUntil.load(), 0);
  AdvanceFakeClock(1);
  UpdateDeviceLimitWarning();
  EXPECT_EQ(Shared().DeviceLimitWarningUntil.load(), 0);
}

TEST(ScreenshotFileName, DateAndTimeWithoutSeparators) {
  LocalTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 19;
  t.hour = 14;
  t.minute = 5;
  t.second = 9;
  EXPECT_EQ(ScreenshotFileName(t), u"LanterixNetwork_678 19_Dec_2026_14-05-09.png");
  t.month = 3;
  t.day = 1;
  t.hour = 0;
  EXPECT_EQ(ScreenshotFileName(t), u"LanterixNetwork_678 01_Mar_2026_00-05-09.png");
}

TEST_F(ButtonBar, ScreenshotWithoutAnImageShowsNoBanner) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  ClickOn(150, 690, &ScreenshotButton);
  std::filesystem::current_path(before);
  EXPECT_EQ(FileType((dir_ / "LOG").string()), kFileFolder) << "LOG is made before the grab";
  EXPECT_EQ(ReadBanner().text, u"") << "no window: no image, no banner";
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "LOG"));
}

TEST_F(ButtonBar, LargeLayoutIsEnteredOnceAndChangesTheLogicalScreen) {
  Shared().LargeLayoutRequest = true;
  EXPECT_EQ(ScreenWidth(), 1350);
  EXPECT_EQ(ScreenHeight(), 710);
  EXPECT_EQ(ButtonBarTop(), 675);
  EnterLargeLayout();
  EXPECT_TRUE(Shared().LargeLayout.load());
  EXPECT_FALSE(Shared().LargeLayoutRequest.load());
  EXPECT_EQ(ScreenWidth(), 1900);
  EXPECT_EQ(ScreenHeight(), 975);
  EXPECT_EQ(ButtonBarTop(), 940);
}

}  // namespace
}  // namespace tarvolis
