#include "screen/main_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "base/text_keys.h"
#include "identify/code_icons.h"
#include "identify/os_codes.h"
#include "identify/phrases.h"
#include "model/mutexes.h"
#include "model/panel_results.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/sound_queue.h"
#include "platform/window.h"
#include "screen/analysis_panel.h"
#include "screen/button_bar.h"
#include "screen/device_grid.h"
#include "screen/dialogs.h"
#include "screen/requests.h"
#include "screen/ui_assets.h"

namespace tarvolis {

MainScreenState& MainScreen() {
  static MainScreenState* state = new MainScreenState();
  return *state;
}

int32_t TakeMouseHit() {
  MainScreenState& s = MainScreen();
  if (s.MouseHitLatch == 0) return 0;
  s.MouseHitLatch = 0;
  return 1;
}

void AdvanceAnimPhase(int64_t now) {
  constexpr int64_t kStepMs = 500;
  MainScreenState& s = MainScreen();
  if (s.AnimPhaseNextAt == 0) {
    s.AnimPhaseNextAt = now + kStepMs;
    return;
  }
  if (now < s.AnimPhaseNextAt) return;
  s.AnimPhase = (s.AnimPhase + 1) % 8;
  s.AnimPhaseNextAt = now + kStepMs;
}

SplitLines SplitServiceLine(TextView line) {
  const int length = static_cast<int>(line.size());
  const int half = length / 2;
  int cut = -1;

  const std::vector<Text> items = Split(line, kListSeparator);
  if (items.size() > 1) {
    // Length of the first k items joined, for each k; nearest to the middle wins, the
    // smaller k on a tie.
    int joined = 0;
    int bestDistance = 0;
    for (size_t k = 1; k < items.size(); ++k) {
      joined += static_cast<int>(items[k - 1].size()) + (k > 1 ? static_cast<int>(kListSeparator.size()) : 0);
      const int distance = std::abs(joined - half);
      if (cut < 0 || distance < bestDistance) {
        cut = joined;
        bestDistance = distance;
      }
    }
  } else {
    // The blank nearest the middle, looking left first (1-based positions).
    for (int step = 0; step + 1 < length && cut < 0; ++step) {
      const int left = half - step;
      if (left > 1 && line[left - 1] == u' ') {
        cut = left - 1;
        break;
      }
      const int right = half + step;
      if (right < length && right >= 1 && line[right - 1] == u' ') cut = right - 1;
    }
  }
  if (cut < 1 || cut > length - 1) cut = half;

  SplitLines out;
  out.first = Trim(line.substr(0, static_cast<size_t>(cut)));
  out.second = Trim(line.substr(static_cast<size_t>(cut)));
  if (!out.second.empty() && out.second[0] == u'|') out.second = Trim(TextView(out.second).substr(1));
  return out;
}

namespace {


constexpr int32_t kNormalCardNameLimit = 70;
constexpr int32_t kNormalCardLineLimit = 60;

void Colour(Rgb c) { SetColour(c.r, c.g, c.b); }

// First `limit` code units of a text.
TextView Cut(TextView text, int32_t limit) {
  return text.substr(0, std::min<size_t>(text.size(), static_cast<size_t>(limit)));
}

// What one card of the frame needs beyond the frame copy.
struct CardFrame {
  int32_t slot;
  bool occupied;
  bool hovered;
  double w;
  double h;
  Rgb colour;
};

// Least room between two texts of a card's bottom row.
constexpr double kTextGap = 4;
// Room for the first-seen time (HH:MM:SS takes 44 units in SmallFont).
constexpr double kSeenWidth = 50;

// The hovered card's bottom row in SmallFont, right to left from the card's visible right edge:
// the first-seen time, the MAC 28 units before it, the IP about the middle, the OS name from
// the left. Each keeps to the room the others leave it; the MAC gives up its 28-unit margin
// before it is squeezed.
void DrawHoveredBottomRow(double x, double y, double w, TextView ip, TextView mac, TextView seen,
                          TextView osName) {
  const double seenWidth = std::min(TextWidth(seen), kSeenWidth);
  const double seenLeft = x + w - seenWidth - 7;
  const double ipLeft = x + std::floor(0.48 * w) - std::floor(TextWidth(ip) / 2) + 12;
  const double ipRight = ipLeft + TextWidth(ip);
  const double macWidth = TextWidth(mac);
  double macLeft = seenLeft - 28 - macWidth;
  if (macLeft < ipRight + kTextGap) macLeft = ipRight + kTextGap;
  const double macRoom = std::min(macWidth, seenLeft - kTextGap - macLeft);
  if (!osName.empty()) {
    SetColour(220, 220, 220);
    DrawTextFitted(osName, x + 60, y + 66, ipLeft - kTextGap - (x + 60));
  }
  SetColour(45, 45, 45);
  DrawText(ip, ipLeft, y + 66);
  DrawTextFitted(seen, seenLeft, y + 66, kSeenWidth);
  DrawTextFitted(mac, macLeft, y + 66, macRoom);
}

// The card of the slot at (CardX, CardY): body, texts, icons, marks; the click on the hovered
// card opens the panel.
void DrawCard(const CardFrame& card, FrameCopy& copy, const GridLayout& layout) {
  MainScreenState& ms = MainScreen();
  const UiAssets& assets = Assets();
  const int32_t i = card.slot;
  const double x = ms.CardX;
  const double y = ms.CardY;
  const double w = card.w;
  const double h = card.h;

  // Body with its black edges.
  SetColour(0, 0, 0);
  DrawRect(x - 1, y + 2, 1, h);
  Colour(card.colour);
  DrawRect(x, y + 2, w, h);
  SetColour(0, 0, 0);
  DrawRect(x, y + 2 + h, w + 1, 1);
  DrawRect(x + w, y + 2, 1, h + 1);

  // Host texts, display identity, service line.
  const CardTexts& texts = CardTextsOf(i, copy);
  if (card.occupied) RefreshDisplayIdentity(i, copy, texts.cardHost, texts.cardHostText);
  const Text& serviceLine = texts.serviceLine;

  // Texts.
  SetFont(assets.MainFont);
  const bool notSeen = copy.slots[i].state == kDeviceNotSeen;
  // The cards of the last column reach past the screen (a hovered one by 100 units): their
  // texts keep to the part that shows.
  const double vw = std::min(w, LogicalWidth() - x);
  const double tx = x + (card.hovered ? 60 : 51);
  const double available = vw - (card.hovered ? 65 : 56);
  const Rgb lineColour = notSeen ? Rgb{120, 120, 120} : Rgb{230, 230, 230};

  // Views into the slot's cached texts: nothing is copied for a card each frame.
  TextView name = CleanNameOf(i, copy.customName[i].empty() ? TextView(copy.slots[i].identifiedName)
                                                            : TextView(copy.customName[i]));
  if (!card.hovered) name = Cut(name, kNormalCardNameLimit);
  Colour(notSeen ? Rgb{150, 150, 150} : Rgb{255, 255, 255});
  DrawTextFitted(name, tx, y + 2, available);

  Text noHost;
  if (!card.occupied) noHost = FallbackHostName({}, {});
  TextView hostLine = card.occupied ? TextView(texts.hostLine) : TextView(noHost);
  bool hostCut = false;
  if (!card.hovered && static_cast<int32_t>(hostLine.size()) > kNormalCardLineLimit) {
    hostLine = Cut(hostLine, kNormalCardLineLimit);
    hostCut = true;
  }
  Colour(card.occupied ? lineColour : Rgb{120, 120, 120});
  DrawTextFitted(hostLine, tx, y + 17, available);

  Colour(lineColour);
  DrawTextFitted(copy.slots[i].vendor, tx, y + 29, available);

  bool serviceCut = false;
  Colour(card.hovered ? Rgb{255, 255, 255} : lineColour);
  if (card.hovered && !serviceLine.empty() && TextWidth(serviceLine) > available) {
    const SplitLines lines = SplitServiceLine(serviceLine);
    DrawTextFitted(lines.first, tx, y + 41, available);
    DrawTextFitted(lines.second, tx, y + 53, available);
  } else if (static_cast<int32_t>(serviceLine.size()) > kNormalCardLineLimit) {
    DrawTextFitted(Cut(serviceLine, kNormalCardLineLimit), tx, y + 41, available);
    serviceCut = true;
  } else {
    DrawTextFitted(serviceLine, tx, y + 41, available);
  }
  SetColour(255, 255, 255);
  if (hostCut) DrawImage(assets.TruncationArrowImage, x + vw - 4, y + 22);
  if (serviceCut) DrawImage(assets.TruncationArrowImage, x + vw - 4, y + 46);

  // Icons.
  SetColour(255, 255, 255);
  if (!card.occupied) {
    DrawImage(assets.EmptySlotImage, x + 1, y + 4);
  } else {
    if (card.hovered) {
      SetScale(1.2, 1.2);
      DrawImage(TypeIcon(copy.icon[i]), x, y);
    } else {
      DrawImage(TypeIcon(copy.icon[i]), x + 1, y + 2);
    }
    SetScale(1, 1);
    const int32_t os = copy.slots[i].osFinal;
    if (os > 0 && os < static_cast<int32_t>(OsIcons.size())) {
      if (card.hovered) {
        SetScale(1.1, 1.1);
        DrawImage(OsIcon(os), x, y + 58);
      } else {
        DrawImage(OsIcon(os), x, y + 48);
      }
      SetScale(1, 1);
    }
    if (!copy.slots[i].trusted) {
      if (ms.AnimPhase % 2 == 0) {
        static std::mt19937 random{std::random_device{}()};
        SetColour(std::uniform_int_distribution<int>(1, 150)(random), 80, 80);
      }
      DrawImage(assets.UntrustedMarkImage, x + (card.hovered ? 47 : 37), y + (card.hovered ? 55 : 50));
      SetColour(255, 255, 255);
    }
  }

  // Bottom texts.
  SetFont(assets.SmallFont);
  if (!card.hovered) {
    SetColour(180, 180, 220);
    DrawText(copy.slots[i].ip, x + 51, y + 55);
    const double seenLeft = x + layout.cardW - 36;
    const double macLeft = x + layout.macCentre - 0.4 * TextWidth(copy.slots[i].mac);
    DrawTextFitted(copy.slots[i].mac, macLeft, y + 57, seenLeft - kTextGap - macLeft, 0.8);
    DrawTextFitted(copy.slots[i].firstSeen, seenLeft, y + 57, x + vw - seenLeft, 0.8);
  } else {
    DrawHoveredBottomRow(x, y, vw, copy.slots[i].ip, copy.slots[i].mac, copy.slots[i].firstSeen,
                         OsName(copy.slots[i].osFinal));
  }
  SetFont(assets.MainFont);

  // Pending mark.
  if (card.occupied && copy.slots[i].answered == 0) {
    SetColour(255, 255, 255);
    DrawImage(assets.PendingMarkImage, x + vw - 21, y + 2);
    SetFont(assets.SmallFont);
    // The dots keep to the card's corner, over the mark.
    DrawTextFitted(PendingDots(ms.AnimPhase), x + vw - 14, y - 4, 13);
    SetFont(assets.MainFont);
  }
}

// A click on the hovered card opens the panel for it and starts its pop-up scan.
void OpenPanelFor(int32_t slot, const FrameCopy& copy) {
  PanelState& panel = Panel();
  if (panel.PanelOpen) return;
  QueueSound(Assets().SoundClick);
  TPopupScanTask_Async task;
  {
    ScopedLock lock(Mutexes().StatusMutex);
    RefreshObservedFlag(slot);
    panel.PanelOpen = 1;
    panel.PanelIp = copy.slots[slot].ip;
    panel.PanelHost = copy.slots[slot].hostNames;
    panel.PanelVendor = copy.slots[slot].vendor;
    panel.PanelMac = copy.slots[slot].mac;
    panel.PanelOsCode = copy.slots[slot].osFinal;
    PanelTaskState& tasks = PanelTasks();
    tasks.PopupHttpText.clear();
    tasks.Popup8081Text.clear();
    tasks.PopupPortsText = u"Apertura in corso...";
    tasks.PopupSshText = u"Apertura in corso...";
    panel.PanelGeneration += 1;
    task.ip = panel.PanelIp;
    task.generation = panel.PanelGeneration;
  }
  // An Escape pressed before the panel opened must not close it in this frame's hand-over.
  KeyHit(kKeyEscape);
  Requests().startPopupScan(std::move(task));
}

// The frame around the hovered card, over every card.
void DrawHoverFrame(double cx, double cy, double w, Rgb colour) {
  Colour(colour);
  DrawRect(cx - 10, cy - 10, w + 10, 10);
  DrawRect(cx - 10, cy, 10, kHoverCardH);
  SetColour(0, 0, 0);
  DrawRect(cx - 10, cy - 10, w + 11, 1);
  DrawRect(cx - 10, cy - 10, 1, 90);
  DrawRect(cx - 10, cy + kHoverCardH, 10, 1);
  SetColour(255, 255, 255);
  DrawImage(Assets().HoverPointerImage, cx + w - 30, cy - 9);
}

}  // namespace

void DrawMainScreen() {
  MainScreenState& ms = MainScreen();
  SharedState& shared = Shared();
  const DialogState& dialogs = Dialogs();

  // This frame's click, the sound queue and the layout check.
  ms.MouseHitLatch = MouseHit(kMouseLeft);
  PumpSoundQueue();
  CheckLargeLayout();

  ClearScreen();
  ms.CardX = 2;
  ms.CardY = 0;
  AdvanceAnimPhase(NowMs());
  const int32_t px = static_cast<int32_t>(std::trunc(MouseX()));
  const int32_t py = static_cast<int32_t>(std::trunc(MouseY()));

  // The frame copy (reused between frames so its texts keep their storage).
  static FrameCopy* copyBuffer = new FrameCopy();
  FrameCopy& copy = *copyBuffer;
  TakeFrameCopy(copy);

  // Cards from the highest slot shown down to 0, so each overlaps those after it.
  const GridLayout& layout = GridLayoutFor(shared.LargeLayout.load());
  // The grid ignores the pointer under the panel and under every dialog.
  const bool pointerFree = !Panel().PanelOpen && !dialogs.RecipientDialogOpen && !dialogs.NameDialogOpen;
  int32_t hoveredSlot = -1;
  CardOrigin hoveredOrigin{0, 0};
  Rgb hoveredColour{0, 0, 0};
  double hoveredW = 0;
  SetAlpha(1.0);
  SetScale(1, 1);
  for (int32_t slot = layout.slotsShown - 1; slot >= 0; --slot) {
    const CardOrigin origin = CardOriginOf(slot, layout);
    ms.CardX = origin.x;
    ms.CardY = origin.y;
    CardFrame card;
    card.slot = slot;
    card.occupied = slot < copy.count;
    card.hovered = card.occupied && pointerFree && hoveredSlot < 0 && PointerOnCard(origin, layout.cardW, px, py);
    card.w = card.hovered ? layout.cardW + kHoverExtraW : layout.cardW;
    card.h = card.hovered ? kHoverCardH : kCardH;
    CardColourFacts facts;
    facts.occupied = card.occupied;
    facts.state = copy.slots[slot].state;
    facts.answered = copy.slots[slot].answered;
    facts.marked = copy.marked[slot] != 0;
    facts.observed = copy.slots[slot].observed != 0;
    card.colour = CardColour(facts, card.hovered);
    DrawCard(card, copy, layout);
    if (card.hovered) {
      hoveredSlot = slot;
      hoveredOrigin = origin;
      hoveredColour = card.colour;
      hoveredW = card.w;
      if (TakeMouseHit()) OpenPanelFor(slot, copy);
    }
  }
  ms.CardX = 2;
  ms.CardY = 0;

  if (hoveredSlot >= 0) DrawHoverFrame(hoveredOrigin.x, hoveredOrigin.y + 2, hoveredW, hoveredColour);

  // Hand-over: the recipient dialog alone, else the buttons, the panel and the banner, else the
  // name dialog over the panel.
  if (dialogs.RecipientDialogOpen) {
    EditAlertRecipientDialog();
  } else if (!dialogs.NameDialogOpen) {
    SaveLogButton();
    ScreenshotButton();
    ExitButton();
    PauseButton();
    AlertEmailButton();
    if (Panel().PanelOpen) DevicePanelFrame();
    UpdateStatusBanner();
  } else if (Panel().PanelOpen) {
    EditDeviceNameDialog();
  }

  UpdateDeviceLimitWarning();
}

void DevicePanelFrame() {
  DialogState& dialogs = Dialogs();
  PanelState& panel = Panel();
  if (dialogs.NameDialogOpen) {
    EditDeviceNameDialog();
  } else if (KeyHit(kKeyEscape) > 0) {
    if (dialogs.IconChooserOpen) {
      dialogs.IconChooserOpen = 0;
    } else {
      QueueSound(Assets().SoundClick);
      ScopedLock lock(Mutexes().StatusMutex);
      panel.PanelOpen = 0;
      panel.PanelGeneration += 1;
    }
  } else {
    DrawDevicePanel();
  }
}

}  // namespace tarvolis
