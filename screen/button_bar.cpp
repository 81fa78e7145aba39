#include "screen/button_bar.h"

#include <cmath>
#include <string>

#include "identify/register_device.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/png_codec.h"
#include "platform/sound_queue.h"
#include "platform/window.h"
#include "screen/analysis_panel.h"
#include "screen/device_grid.h"
#include "screen/dialogs.h"
#include "screen/main_screen.h"
#include "screen/requests.h"
#include "screen/ui_assets.h"

namespace tarvolis {

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kCyan{0, 180, 220};
constexpr Rgb kDark{50, 50, 50};
constexpr int kButtonHeight = 30;

// A button of the bar: rectangle from x, width w; the pointer counts from x to x + w.
struct ButtonBox {
  int x;
  int w;
  int right() const { return x + w; }
};
constexpr ButtonBox kSaveLog{40, 90};
constexpr ButtonBox kScreenshot{145, 90};
constexpr ButtonBox kExit{250, 90};
constexpr ButtonBox kPause{355, 90};
constexpr ButtonBox kAlert{460, 132};
constexpr ButtonBox kAlertSwitch{592, 48};

void Use(Rgb c) { SetColour(c.r, c.g, c.b); }

void DrawButtonRect(const ButtonBox& box, double alpha, Rgb colour) {
  SetAlpha(alpha);
  Use(colour);
  DrawRect(box.x, ButtonBarTop(), box.w, kButtonHeight);
  SetAlpha(1.0);
}

void DrawCaption(TextView caption, double x, double dy, Rgb colour) {
  Use(colour);
  DrawText(caption, x, ButtonBarTop() + dy);
}

bool CycleOne() { return Shared().CycleNumber.load() <= 1; }

// The plain buttons: rectangle at alpha 0.5 and a MainFont caption at y + 9.
void DrawPlainButton(const ButtonBox& box, Rgb colour, TextView caption, double captionX,
                     Rgb captionColour = kWhite) {
  DrawButtonRect(box, 0.5, colour);
  DrawCaption(caption, captionX, 9, captionColour);
}

// A click of this frame on the button: the pointer is inside and the latch is still free.
bool Clicked(bool inside) { return inside && TakeMouseHit() != 0; }

}  // namespace

int ButtonBarTop() { return Shared().LargeLayout.load() ? 940 : 675; }

bool PointerOnButton(int left, int right) {
  if (Panel().PanelOpen != 0) return false;
  const double x = std::trunc(MouseX());
  const double y = std::trunc(MouseY());
  const int top = ButtonBarTop();
  return x >= left && x <= right && y >= top && y <= top + kButtonHeight;
}

// ---- SALVA LOG -----------------------------------------------------------------------------------

void SaveLogButton() {
  const bool inside = PointerOnButton(kSaveLog.x, kSaveLog.right());
  const bool first = CycleOne();
  if (Clicked(inside)) {
    if (first) {
      SetBanner(u"Il salvataggio log puo' essere effettuato solo dal secondo ciclo in poi", true,
                NowMs() + 4000);
    } else {
      Requests().writeScanLog(Shared().LastCycleSeconds.load(), Shared().CycleNumber.load());
      QueueSound(Assets().SoundConfirm);
    }
  }
  Rgb colour = first ? Rgb{35, 35, 35} : Rgb{90, 90, 90};
  if (inside) colour = first ? Rgb{80, 80, 80} : kCyan;
  DrawPlainButton(kSaveLog, colour, u"SALVA LOG", 52, first ? Rgb{100, 100, 100} : kWhite);
}

// ---- SCREENSHOT ----------------------------------------------------------------------------------

Text ScreenshotFileName(const LocalTime& t) {
  Text stamp = LocalDateText(t) + u"_" + LocalTimeText(t);
  for (char16_t& c : stamp) {
    if (c == u'/' || c == u'\\' || c == u':') c = u'-';
    if (c == u' ') c = u'_';
  }
  return u"LanterixNetwork_" + Text(BuildNumber) + u" " + stamp + u".png";
}

Text SaveScreenshot() {
  const Text name = ScreenshotFileName(LocalNow());
  if (FileType("LOG") == kFileNone) CreateFolder("LOG");
  const Pixmap image = GrabBackBuffer();
  if (image.empty()) return {};
  // A file that could not be written is not announced as saved.
  if (!WritePngFile(image, "LOG/" + TextToBytes(name), 5)) return {};
  return name;
}

void ScreenshotButton() {
  const bool inside = PointerOnButton(kScreenshot.x, kScreenshot.right());
  DrawPlainButton(kScreenshot, inside ? kCyan : kDark, u"SCREENSHOT", 152);
  if (!Clicked(inside)) return;
  // The button is drawn above, so the capture shows it highlighted.
  const Text name = SaveScreenshot();
  if (name.empty()) return;
  SetBanner(u"Screenshot salvato nella cartellla LOG: " + name, false, NowMs() + 5000);
  QueueSound(Assets().SoundShutter);
}

// ---- ESCI ----------------------------------------------------------------------------------------

void ExitButton() {
  const bool inside = PointerOnButton(kExit.x, kExit.right());
  if (Clicked(inside)) {
    QueueSound(Assets().SoundClick);
    Requests().exitProgram();
  }
  DrawPlainButton(kExit, inside ? Rgb{200, 50, 50} : kDark, u"ESCI", 280);
}

// ---- PAUSA / RIPRENDI ----------------------------------------------------------------------------

void PauseButton() {
  SharedState& s = Shared();
  const bool inside = PointerOnButton(kPause.x, kPause.right());
  if (Clicked(inside)) {
    s.Paused = !s.Paused.load();
    QueueSound(Assets().SoundClick);
  }
  const bool paused = s.Paused.load();
  Rgb colour = paused ? Rgb{180, 100, 0} : kDark;
  if (inside) colour = kCyan;
  DrawPlainButton(kPause, colour, paused ? u"RIPRENDI" : u"PAUSA", paused ? 370 : 382);
}

// ---- ALERT EMAIL ---------------------------------------------------------------------------------

void AlertEmailButton() {
  Requests().armAlerts();
  const UiAssets& assets = Assets();
  const Text recipient = AlertRecipient();
  const bool validRecipient = IsValidEmail(recipient) != 0;
  const bool armed = Shared().AlertArmed.load() && validRecipient;
  const bool enabled = EmailAlertEnabled().load() != 0;
  const bool inside = PointerOnButton(kAlert.x, kAlertSwitch.right());

  Rgb colour = armed ? Rgb{190, 135, 25} : kDark;
  if (inside) colour = armed ? Rgb{220, 160, 30} : Rgb{0, 150, 190};
  DrawButtonRect(kAlert, 0.65, colour);
  DrawButtonRect(kAlertSwitch, 1.0, enabled ? Rgb{35, 175, 75} : Rgb{155, 55, 55});
  SetFont(assets.SmallFont);
  DrawCaption(u"ALERT EMAIL", 478, 10, kWhite);
  DrawCaption(enabled ? u"ON" : u"OFF", enabled ? 607 : 603, 10, kWhite);
  SetFont(assets.MainFont);

  if (!Clicked(inside)) return;
  if (std::trunc(MouseX()) >= kAlertSwitch.x && validRecipient) {
    EmailAlertEnabled() = enabled ? 0 : 1;
    // A failed write keeps the old file; the switch still flips in memory.
    SaveEmailAlertConfig();
    QueueSound(assets.SoundConfirm);
    return;
  }
  DialogState& dialogs = Dialogs();
  dialogs.RecipientOriginal = recipient;
  dialogs.RecipientEditText = recipient;
  dialogs.RecipientCursor = static_cast<int32_t>(recipient.size());
  dialogs.RecipientDialogOpen = 1;
  FlushKeys();
}

// ---- Banners -------------------------------------------------------------------------------------

namespace {

void DrawBanner(const StatusBanner& banner) {
  const double w = TextWidth(banner.text);
  const int x = (ScreenWidth() - static_cast<int>(w)) / 2;
  const int y = Shared().LargeLayout.load() ? 913 : 648;
  if (banner.isError)
    SetColour(220, 60, 60);
  else
    SetColour(60, 220, 60);
  DrawRect(x - 8, y, w + 16, 20);
  SetColour(0, 0, 0);
  DrawText(banner.text, x, y + 4);
}

}  // namespace

void DrawStatusBanner() { DrawBanner(ReadBanner()); }

void UpdateStatusBanner() {
  const StatusBanner banner = CurrentBanner(NowMs());
  if (!banner.text.empty()) DrawBanner(banner);
}

void DrawDeviceLimitWarning() {
  const Text text = DeviceLimitWarningText();
  const double w = TextWidth(text);
  const int x = (ScreenWidth() - static_cast<int>(w)) / 2;
  const int y = Shared().LargeLayout.load() ? 887 : 622;
  SetAlpha(0.92);
  SetColour(180, 35, 35);
  DrawRect(x - 12, y, w + 24, 24);
  SetAlpha(1.0);
  SetColour(255, 255, 255);
  DrawText(text, x, y + 6);
}

void UpdateDeviceLimitWarning() {
  SharedState& s = Shared();
  const int64_t until = s.DeviceLimitWarningUntil.load();
  if (until <= 0) return;
  if (NowMs() < until)
    DrawDeviceLimitWarning();
  else
    s.DeviceLimitWarningUntil = 0;
}

// ---- Layout --------------------------------------------------------------------------------------

void CheckLargeLayout() {
  SharedState& s = Shared();
  if (Devices().DeviceCount.load() <= kLargeLayoutDeviceThreshold || s.LargeLayout.load()) return;
  if (s.ScanRunning.load())
    s.LargeLayoutRequest = true;
  else
    EnterLargeLayout();
}

void EnterLargeLayout() {
  SharedState& s = Shared();
  s.LargeLayout = true;
  s.LargeLayoutRequest = false;
  // The window exists from start-up on; without one (tests) only the flags change.
  if (!WindowIsOpen()) return;
  const int scale = s.Display4k.load() ? 2 : 1;
  OpenWindow(1900 * scale, 975 * scale);
  ApplyVirtualResolution();
  SetFont(Assets().MainFont);
  ApplyBlendMode();
}

int ScreenWidth() { return Shared().LargeLayout.load() ? 1900 : 1350; }
int ScreenHeight() { return Shared().LargeLayout.load() ? 975 : 710; }
void ApplyVirtualResolution() { SetLogicalResolution(ScreenWidth(), ScreenHeight()); }
void ApplyBlendMode() {
  SetBlendMode(kBlendAlpha);
}

}  // namespace tarvolis
