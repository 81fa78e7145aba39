#include "screen/dialogs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/text_keys.h"
#include "identify/code_icons.h"
#include "model/device_table.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/slot_snapshot.h"
#include "model/user_lists.h"
#include "platform/clock.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/sound_queue.h"
#include "screen/button_bar.h"
#include "screen/main_screen.h"
#include "screen/ui_assets.h"

namespace tarvolis {

DialogState& Dialogs() {
  static DialogState* const state = new DialogState();
  return *state;
}

namespace {

constexpr int32_t kRecipientMaxLength = 100;
constexpr int32_t kNameMaxLength = 60;
constexpr double kFieldWidth = 940;
constexpr double kFieldTop = 61;
constexpr double kFieldHeight = 38;
// The text starts 8 units inside the field and ends 8 units before its right edge.
constexpr double kFieldMargin = 8;
constexpr double kFieldTextRoom = kFieldWidth - 2 * kFieldMargin;

bool Large() { return Shared().LargeLayout.load(); }

// What tells the two text dialogs apart.
struct TextDialogLook {
  double dimAlpha;
  double panelHeight;
  const char16_t* title;
  const char16_t* hint;
  double hintY;
  int32_t maxLength;
  const char16_t* counterSuffix;
  double counterX;  // normal layout; the large layout is 275 further right
  bool (*accepts)(char16_t c);
};

bool RecipientAccepts(char16_t c) { return c >= 32 && c <= 126; }
bool NameAccepts(char16_t c) { return c >= 32 && c != u'|'; }

constexpr TextDialogLook kRecipientLook{
    0.8, 126, u"INDIRIZZO DESTINATARIO ALERT EMAIL",
    u"INVIO salva e attiva   ESC annulla   ON/OFF conserva l'indirizzo", 110, kRecipientMaxLength,
    u"/100", 1097, &RecipientAccepts};
constexpr TextDialogLook kNameLook{
    0.78, 112, u"INSERISCI IL NOME DEL DISPOSITIVO (massimo 60 caratteri)",
    u"INVIO salva   ESC annulla   Nome vuoto + INVIO rimuove", 109, kNameMaxLength, u"/60", 1107,
    &NameAccepts};

double FieldLeft() { return Large() ? 480 : 205; }

// Cursor keys, deletion and typed characters of one frame, applied to the text and its caret.
void EditText(Text& text, int32_t& caret, const TextDialogLook& look) {
  const auto length = [&] { return static_cast<int32_t>(text.size()); };
  if (caret < 0) caret = 0;
  if (caret > length()) caret = length();

  if (KeyHit(kKeyLeft) > 0 && caret > 0) --caret;
  if (KeyHit(kKeyRight) > 0 && caret < length()) ++caret;
  if (KeyHit(kKeyHome) > 0) caret = 0;
  if (KeyHit(kKeyEnd) > 0) caret = length();

  if (KeyHit(kKeyBackspace) > 0 && caret > 0) {
    text.erase(static_cast<size_t>(caret - 1), 1);
    --caret;
  }
  if (KeyHit(kKeyDelete) > 0 && caret < length()) text.erase(static_cast<size_t>(caret), 1);

  while (const char16_t c = NextTypedChar()) {
    if (!look.accepts(c) || length() >= look.maxLength) continue;
    text.insert(static_cast<size_t>(caret), 1, c);
    ++caret;
  }
}

// The first character shown of a text whose caret is at caret, first having been shown before:
// moved just far enough that the text before the caret fits in the field, then back toward the
// start while the rest of the text still fits. Measured in the current font.
int32_t FirstShown(TextView text, int32_t caret, int32_t first) {
  first = std::clamp(first, 0, caret);
  const auto width = [&](int32_t from, size_t count) {
    return TextWidth(text.substr(static_cast<size_t>(from), count));
  };
  while (first < caret && width(first, static_cast<size_t>(caret - first)) > kFieldTextRoom) ++first;
  while (first > 0 && width(first - 1, TextView::npos) <= kFieldTextRoom) --first;
  return first;
}

// The longest part of text that fits in the field.
TextView FittingPart(TextView text) {
  size_t n = text.size();
  while (n > 0 && TextWidth(text.substr(0, n)) > kFieldTextRoom) --n;
  return text.substr(0, n);
}

// The caret position a click at x puts in the text: before the first character whose middle
// lies right of x, else at the end. Measured in the current font.
int32_t CaretAtClick(TextView text, double fieldLeft, double x) {
  const double start = fieldLeft + kFieldMargin;
  double before = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const double w = TextWidth(text.substr(i, 1));
    const double half = static_cast<double>(static_cast<int64_t>(w) / 2);
    if (x < start + before + half) return static_cast<int32_t>(i);
    before = TextWidth(text.substr(0, i + 1));
  }
  return static_cast<int32_t>(text.size());
}

// Draws the dialog over the frame, the part of the text around the caret in the input field; a
// click in the field moves the caret.
void DrawTextDialog(const Text& text, int32_t& caret, int32_t& firstShown,
                    const TextDialogLook& look) {
  const UiAssets& assets = Assets();
  const bool large = Large();
  const double panelLeft = large ? 460 : 185;
  const double fieldLeft = FieldLeft();

  SetAlpha(look.dimAlpha);
  SetColour(0, 0, 0);
  DrawRect(0, 0, ScreenWidth(), ScreenHeight());
  SetAlpha(1.0);
  SetColour(26, 32, 40);
  DrawRect(panelLeft, 18, 980, look.panelHeight);
  SetColour(0, 145, 185);
  DrawRect(panelLeft, 18, 980, 32);
  SetFont(assets.MainFont);
  SetColour(255, 255, 255);
  DrawText(look.title, panelLeft + 18, 28);
  SetColour(245, 245, 245);
  DrawRect(fieldLeft, kFieldTop, kFieldWidth, kFieldHeight);

  SetFont(assets.LargeFont);
  caret = std::clamp<int32_t>(caret, 0, static_cast<int32_t>(text.size()));
  firstShown = FirstShown(text, caret, firstShown);
  const TextView shown = FittingPart(TextView(text).substr(static_cast<size_t>(firstShown)));
  if (TakeMouseHit()) {
    const double x = std::trunc(MouseX());
    const double y = std::trunc(MouseY());
    if (x >= fieldLeft && x <= fieldLeft + kFieldWidth && y >= kFieldTop && y <= kFieldTop + kFieldHeight)
      caret = firstShown + CaretAtClick(shown, fieldLeft, x);
  }
  SetColour(20, 20, 20);
  DrawText(shown, fieldLeft + kFieldMargin, 69);
  if (NowMs() % 1000 < 600) {
    SetColour(10, 10, 10);
    DrawRect(fieldLeft + kFieldMargin + TextWidth(shown.substr(0, static_cast<size_t>(caret - firstShown))),
             67, 2, 26);
  }

  SetFont(assets.SmallFont);
  SetColour(190, 200, 210);
  DrawText(look.hint, fieldLeft, look.hintY);
  SetColour(255, 220, 80);
  Text counter = Utf8ToText(std::to_string(text.size()));
  counter += look.counterSuffix;
  DrawText(counter, look.counterX + (large ? 275 : 0), look.hintY);
  SetFont(assets.MainFont);
}

// Escape: the dialog closes and its text returns to the value it opened with. True when taken.
bool Cancelled(int32_t& open, Text& text, const Text& original) {
  if (KeyHit(kKeyEscape) <= 0) return false;
  open = 0;
  text = original;
  FlushKeys();
  return true;
}

}  // namespace

void EditAlertRecipientDialog() {
  DialogState& d = Dialogs();
  if (Cancelled(d.RecipientDialogOpen, d.RecipientEditText, d.RecipientOriginal)) return;
  if (KeyHit(kKeyEnter) > 0) {
    if (IsValidEmail(d.RecipientEditText)) {
      SetAlertRecipient(Trim(d.RecipientEditText));
      EmailAlertEnabled() = 1;
      // A failed write gives no message: the settings still hold in memory.
      SaveEmailAlertConfig();
      d.RecipientDialogOpen = 0;
      SetBanner(u"Indirizzo ALERT EMAIL salvato - invio ON", false, NowMs() + 3500);
      FlushKeys();
      return;
    }
    SetBanner(u"Indirizzo email non valido", true, NowMs() + 3500);
  }
  EditText(d.RecipientEditText, d.RecipientCursor, kRecipientLook);
  DrawTextDialog(d.RecipientEditText, d.RecipientCursor, d.RecipientFirstShown, kRecipientLook);
}

void EditDeviceNameDialog() {
  DialogState& d = Dialogs();
  if (Cancelled(d.NameDialogOpen, d.NameDialogText, d.NameDialogOriginal)) return;
  if (KeyHit(kKeyEnter) > 0) {
    SetSlotCustomName(d.NameDialogSlot, d.NameDialogText);
    // A slot that is no longer valid saves nothing; the dialog closes all the same.
    d.NameDialogOpen = 0;
    SetBanner(u"Nome dispositivo salvato", false, NowMs() + 2500);
    FlushKeys();
    return;
  }
  EditText(d.NameDialogText, d.NameDialogCursor, kNameLook);
  DrawTextDialog(d.NameDialogText, d.NameDialogCursor, d.NameDialogFirstShown, kNameLook);
}

// ---- Icon chooser --------------------------------------------------------------------------------

int32_t LoadedTypeIcon(int32_t code) {
  return code > 0 && code < static_cast<int32_t>(TypeIcons.size()) && TypeIcons[static_cast<size_t>(code)] ? 1 : 0;
}

int32_t LoadedTypeIconCount() {
  int32_t n = 0;
  for (int32_t code = 1; code < static_cast<int32_t>(TypeIcons.size()); ++code) n += LoadedTypeIcon(code);
  return n;
}

int32_t NthLoadedTypeIcon(int32_t n) {
  if (n < 0) return -1;
  for (int32_t code = 1; code < static_cast<int32_t>(TypeIcons.size()); ++code) {
    if (!LoadedTypeIcon(code)) continue;
    if (n == 0) return code;
    --n;
  }
  return -1;
}

void DrawImageCentredLarge(Image image, double x, double y) {
  const int w = ImageWidth(image);
  const int h = ImageHeight(image);
  if (!image || w <= 0 || h <= 0) return;
  SetScale(1.5, 1.5);
  DrawImage(image, x - 0.75 * w, y - 0.75 * h);
  SetScale(1, 1);
}

namespace {

constexpr int32_t kIconColumns = 12;
constexpr int32_t kCellW = 52;
constexpr int32_t kCellH = 70;

void CloseChooserWithBanner(const char16_t* banner) {
  Dialogs().IconChooserOpen = 0;
  SetBanner(banner, false, NowMs() + 2500);
  QueueSound(Assets().SoundConfirm);
}

}  // namespace

void IconChooserDialog(int32_t slot, double mouseX, double mouseY) {
  DialogState& d = Dialogs();
  // A slot outside the table cannot be read: the chooser closes as for no slot.
  if (slot < 0 || slot >= MaxDevices) {
    d.IconChooserOpen = 0;
    return;
  }
  const UiAssets& assets = Assets();
  const bool large = Large();
  const int32_t n = LoadedTypeIconCount();
  const int32_t rows = n == 0 ? 1 : (n + kIconColumns - 1) / kIconColumns;
  const int32_t cells = rows * kIconColumns;
  const int32_t h = rows * kCellH + 91;
  const int32_t x0 = large ? 626 : 351;
  const int32_t y0 = ((large ? 975 : 710) - h) / 2;

  SetAlpha(0.3);
  SetColour(0, 0, 0);
  DrawRect(0, 0, ScreenWidth(), ScreenHeight());
  SetAlpha(0.98);
  SetColour(18, 21, 27);
  DrawRect(x0, y0, 648, h);
  SetAlpha(1.0);
  SetColour(0, 140, 180);
  DrawRect(x0, y0, 648, 28);
  SetFont(assets.SmallFont);
  SetColour(255, 255, 255);
  DrawText(u"SCEGLI ICONA DISPOSITIVO", x0 + 12, y0 + 8);

  SlotSnapshot device;
  {
    ScopedLock lock(Mutexes().StatusMutex);
    device = SnapshotOfSlot(slot);
  }
  const int32_t current = IconOverrideOr(device.mac, device.hostNames, device.type);

  for (int32_t k = 0; k < cells; ++k) {
    const int32_t x = x0 + 12 + kCellW * (k % kIconColumns);
    const int32_t y = y0 + 38 + kCellH * (k / kIconColumns);
    const int32_t code = NthLoadedTypeIcon(k);
    if (code < 0) {
      SetColour(28, 31, 37);
      DrawRect(x + 1, y + 1, kCellW - 2, kCellH - 2);
      continue;
    }
    const bool over = x <= mouseX && mouseX < x + kCellW && y <= mouseY && mouseY < y + kCellH;
    if (code == current)
      SetColour(0, 125, 165);
    else if (over)
      SetColour(65, 72, 84);
    else
      SetColour(38, 43, 52);
    DrawRect(x + 1, y + 1, kCellW - 2, kCellH - 2);
    const Image icon = TypeIcons[static_cast<size_t>(code)];
    SetScale(1, 1);
    SetColour(255, 255, 255);
    DrawImage(icon, x + (kCellW - ImageWidth(icon)) / 2, y + (kCellH - ImageHeight(icon)) / 2);
    if (over && TakeMouseHit()) {
      SetIconOverride(device.mac, device.hostNames, code);
      CloseChooserWithBanner(u"Icona manuale salvata per il dispositivo");
      SetFont(assets.MainFont);
      return;
    }
  }

  const int32_t b = y0 + h - 53;
  const bool inButtonRow = b + 10 <= mouseY && mouseY <= b + 35;
  const bool overRestore = inButtonRow && x0 + 12 <= mouseX && mouseX <= x0 + 172;
  const bool overCancel = !overRestore && inButtonRow && x0 + 546 <= mouseX && mouseX <= x0 + 636;
  if (overRestore)
    SetColour(90, 100, 115);
  else
    SetColour(62, 68, 78);
  DrawRect(x0 + 12, b + 10, 160, 25);
  SetColour(255, 255, 255);
  DrawText(u"RIPRISTINA AUTOMATICA", x0 + 20, b + 17);
  if (overCancel)
    SetColour(175, 60, 60);
  else
    SetColour(90, 65, 65);
  DrawRect(x0 + 546, b + 10, 90, 25);
  SetColour(255, 255, 255);
  DrawText(u"ANNULLA", x0 + 566, b + 17);

  if (overRestore && TakeMouseHit()) {
    RemoveIconOverride(device.mac, device.hostNames);
    CloseChooserWithBanner(u"Ripristinata l'icona automatica");
  } else if (overCancel && TakeMouseHit()) {
    d.IconChooserOpen = 0;
  }
  SetFont(assets.MainFont);
}

}  // namespace tarvolis
