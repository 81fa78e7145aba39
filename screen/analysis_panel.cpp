#include "screen/analysis_panel.h"

#include <algorithm>
#include <string>

#include "base/text_keys.h"
#include "identify/code_icons.h"
#include "identify/os_codes.h"
#include "identify/port_rules.h"
#include "identify/vendor_tables.h"
#include "model/device_cache.h"
#include "model/device_keys.h"
#include "model/device_table.h"
#include "model/mutexes.h"
#include "model/panel_results.h"
#include "model/slot_snapshot.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/draw.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/sound_queue.h"
#include "platform/window.h"
#include "screen/dialogs.h"
#include "screen/main_screen.h"
#include "screen/requests.h"
#include "screen/ui_assets.h"
#include "screen/wrapped_text.h"

namespace tarvolis {

PanelState& Panel() {
  static PanelState* state = new PanelState();
  return *state;
}

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kLabel{180, 190, 200};
constexpr Rgb kSoft{205, 215, 225};
constexpr Rgb kDisabled{65, 65, 65};
constexpr Rgb kBlue{25, 120, 150};
constexpr Rgb kBlueHover{35, 155, 185};
constexpr double kLabelX = 210;
constexpr double kValueX = 348;
constexpr double kValueWidth = 482;
constexpr double kWideWidth = 620;
constexpr double kLine = 16;
constexpr double kSmallLine = 13;
// Room for the open-port list of the full scan.
constexpr int32_t kOpenListBytes = 16384;

void Use(Rgb c) { SetColour(c.r, c.g, c.b); }

// The last full scan was started for the device the panel shows.
bool FullScanIsMine(const PanelState& panel) {
  return !panel.FullScanIp.empty() && panel.FullScanIp == panel.PanelIp;
}

// While the icon chooser is open the pointer belongs to it: the panel under it shows no hover
// and takes no click.
bool g_pointerToChooser = false;

// Pointer inside [x0, x1] x [y0, y1], both bounds included.
bool Pointer(double x0, double x1, double y0, double y1) {
  if (g_pointerToChooser) return false;
  const double x = MouseX();
  const double y = MouseY();
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// A button rectangle; true when the pointer is on it.
bool Button(double x, double y, double w, double h, Rgb colour, Rgb hover) {
  const bool on = Pointer(x, x + w, y, y + h);
  Use(on ? hover : colour);
  DrawRect(x, y, w, h);
  return on;
}

void Caption(TextView text, double x, double y, Rgb colour) {
  Use(colour);
  DrawText(text, x, y);
}

// The left column's texts end before the divider at px + 192; the buttons' captions 2 units
// before the buttons' right edge (px + 176).
constexpr double kLeftColumnEnd = 188;
constexpr double kButtonTextEnd = 174;

// A caption squeezed, when it must be, to end before `end` (relative to the panel's left edge).
void FittedCaption(TextView text, double px, double x, double y, double end, Rgb colour) {
  Use(colour);
  DrawTextFitted(text, px + x, y, end - x);
}

// Label and wrapped value of the information column; returns the y below the value.
double Field(double px, double y, TextView label, TextView value, Rgb valueColour) {
  Caption(label, px + kLabelX, y, kLabel);
  Use(valueColour);
  return DrawWrappedText(value, px + kValueX, y, kValueWidth, kLine);
}

Text Number(int64_t n) { return AsciiText(std::to_string(n).c_str()); }

// What the frame needs of the slot and of the panel tasks, read in one locked step.
struct FrameFacts : SlotSnapshot {
  int32_t slot = -1;
  Text customName;
  int32_t marked = 0;
  int32_t iconCode = 0;
  Text popupPorts;
  Text popupSsh;
  Text popup8081;
  Text popupHttp;
  int32_t stimBusy = 0;
  Text stimIp;
  Text stimPhase;
  int32_t stimGotAnswers = 0;
  Text icmpIp;
  Text icmpResult;
};

FrameFacts ReadFacts(const PanelState& panel) {
  FrameFacts f;
  ScopedLock lock(Mutexes().StatusMutex);
  PanelTaskState& tasks = PanelTasks();
  f.slot = SlotOfMac(panel.PanelMac);
  if (f.slot >= 0) {
    TakeSlotSnapshot(f.slot, f);
    const Text key = DeviceKey(f.mac, f.hostNames);
    f.customName = CustomNameForKey(key);
    tasks.PanelProbeNames = f.probeNames;
    f.iconCode = IconOverrideOrForKey(key, f.type);
  } else {
    f.osFinal = panel.PanelOsCode;
  }
  f.marked = IsMarkedIp(panel.PanelIp);
  f.probeNames = tasks.PanelProbeNames;
  f.popupPorts = tasks.PopupPortsText;
  f.popupSsh = tasks.PopupSshText;
  f.popup8081 = tasks.Popup8081Text;
  f.popupHttp = tasks.PopupHttpText;
  f.stimBusy = tasks.StimBusy;
  f.stimIp = tasks.StimIp;
  f.stimPhase = tasks.StimPhaseText;
  f.stimGotAnswers = tasks.StimGotAnswers;
  f.icmpIp = tasks.IcmpTestIp;
  f.icmpResult = tasks.IcmpTestResult;
  return f;
}

// The three rows of the operating-system block.
void DrawOsBlock(double px, double py, const FrameFacts& f) {
  SetFont(Assets().SmallFont);
  Caption(u"SISTEMA OPERATIVO RILEVATO", px + 18, py + 154, {120, 205, 235});
  const struct {
    const char16_t* caption;
    int32_t code;
  } rows[] = {{u"Finale: ", f.osFinal},
              {u"Assegnato: ", f.slot >= 0 ? f.osAssigned : 0},
              {u"Scansione: ", f.slot >= 0 ? f.osScan : 0}};
  for (int i = 0; i < 3; ++i) {
    const int32_t code = rows[i].code;
    Text line = rows[i].caption;
    if (code < 1) {
      line += u"non rilevato";
    } else {
      const Text name = OsName(code);
      line += name.empty() ? u"OS #" + Number(code) : name;
    }
    FittedCaption(line, px, 37, py + 176 + 27 * i, kLeftColumnEnd, kSoft);
    if (code >= 1 && code <= 24 && code < static_cast<int32_t>(OsIcons.size()) && OsIcons[code]) {
      SetColour(255, 255, 255);
      DrawImage(OsIcons[code], px + 6, py + 173 + 27 * i);
    }
  }
}

void DrawTypeIcon(double px, double py, const FrameFacts& f) {
  if (f.slot < 0 || f.iconCode < 0 || f.iconCode >= static_cast<int32_t>(TypeIcons.size())) return;
  const Image image = TypeIcons[f.iconCode];
  if (!image) return;
  const bool on = Pointer(px + 42, px + 162, py + 42, py + 145);
  if (on) {
    SetColour(45, 53, 64);
    DrawRect(px + 42, py + 42, 120, 103);
  }
  SetColour(255, 255, 255);
  DrawImageCentredLarge(image, px + 99, py + 92);
  if (!on) return;
  SetFont(Assets().SmallFont);
  Caption(u"CLICCA PER", px + 68, py + 70, {0, 0, 0});
  Caption(u"CLICCA PER", px + 69, py + 71, {255, 255, 0});
  Caption(u"CAMBIARE", px + 71, py + 82, {0, 0, 0});
  Caption(u"CAMBIARE", px + 71, py + 83, {255, 255, 0});
  if (TakeMouseHit()) Dialogs().IconChooserOpen = 1;
}

void NameButton(double px, double py, const FrameFacts& f) {
  const bool enabled = f.slot >= 0 && !DeviceKey(f.mac, f.hostNames).empty();
  const bool on =
      Button(px + 580, py + 5, 150, 26, enabled ? Rgb{25, 115, 155} : kDisabled,
             enabled ? Rgb{35, 145, 190} : kDisabled);
  SetFont(Assets().SmallFont);
  Caption(u"PERSONALIZZA NOME", px + 595, py + 13, kWhite);
  if (!enabled || !on || !TakeMouseHit()) return;
  DialogState& dialogs = Dialogs();
  dialogs.NameDialogOpen = 1;
  dialogs.NameDialogSlot = f.slot;
  dialogs.NameDialogText = f.customName;
  dialogs.NameDialogOriginal = f.customName;
  dialogs.NameDialogCursor = static_cast<int32_t>(f.customName.size());
  FlushKeys();
}

void FullScanButton(double px, double py, int32_t progress, int32_t open) {
  PanelState& panel = Panel();
  const bool mine = FullScanIsMine(panel);
  const bool otherRunning = Requests().fullScanRunning() != 0 && !mine;
  const FullScanButtonLook look =
      FullScanButtonFor(otherRunning, mine, panel.FullScanState, progress, open);
  const bool on = Button(px + 18, py + 294, 158, 44, look.colour, look.hoverColour);
  SetFont(Assets().SmallFont);
  FittedCaption(look.first, px, look.firstX, py + 300, kButtonTextEnd, kWhite);
  FittedCaption(look.second, px, look.secondX, py + 316, kButtonTextEnd, kWhite);
  if (look.action == FullScanButtonLook::kNone || !on || !TakeMouseHit()) return;
  if (look.action == FullScanButtonLook::kStop) {
    Requests().fullScanStop();
  } else {
    StartPanelFullScan();
  }
}

void StimButton(double px, double py, const FrameFacts& f, const PanelState& panel) {
  const bool mine = !f.stimIp.empty() && f.stimIp == panel.PanelIp;
  Rgb colour{155, 100, 30};
  Rgb hover{195, 135, 45};
  Text first = u"STIMOLA DEVICE";
  double firstX = 48;
  Text second = u"SONDA CONTROLLATA";
  double secondX = 38;
  if (f.stimBusy && mine) {
    colour = hover = {155, 105, 35};
    first = u"STIMOLAZIONE IN CORSO";
    firstX = 27;
    second = f.stimPhase;
    secondX = 25;
  } else if (f.stimBusy) {
    colour = hover = kDisabled;
    second = u"SONDA OCCUPATA";
    secondX = 46;
  } else if (mine && StartsWith(f.stimPhase, u"Completata")) {
    first = u"STIMOLA DEVICE - RIPETI";
    firstX = 33;
    second = f.stimGotAnswers ? u"RISPOSTE RICEVUTE" : u"NESSUNA RISPOSTA NUOVA";
    secondX = f.stimGotAnswers ? 41 : 28;
  }
  const bool on = Button(px + 18, py + 252, 158, 38, colour, hover);
  SetFont(Assets().SmallFont);
  FittedCaption(first, px, firstX, py + 257, kButtonTextEnd, kWhite);
  FittedCaption(second, px, secondX, py + 272, kButtonTextEnd, kWhite);
  if (!on || !TakeMouseHit() || f.stimBusy || f.slot < 0) return;
  TDeviceStimTask task;
  {
    ScopedLock lock(Mutexes().StatusMutex);
    PanelTaskState& tasks = PanelTasks();
    tasks.StimBusy = 1;
    tasks.StimGotAnswers = 0;
    tasks.StimIp = panel.PanelIp;
    tasks.StimPhaseText = u"Avvio...";
    task.ip = panel.PanelIp;
    task.generation = panel.PanelGeneration;
  }
  Requests().startDeviceStim(std::move(task));
  QueueSound(Assets().SoundConfirm);
}

void PingButton(double px, double py, const FrameFacts& f, const PanelState& panel) {
  const bool busy = PanelTasks().IcmpTestBusy.load() != 0;
  const bool on = Button(px + 18, py + 342, 158, 44, busy ? Rgb{65, 75, 85} : Rgb{25, 105, 140},
                         busy ? Rgb{65, 75, 85} : Rgb{35, 145, 185});
  SetFont(Assets().SmallFont);
  if (!busy && f.icmpIp == panel.PanelIp && !f.icmpResult.empty()) {
    Caption(f.icmpResult, px + 18 + (158 - TextWidth(f.icmpResult)) / 2,
            py + 342 + (44 - TextHeight(f.icmpResult)) / 2, kWhite);
  } else {
    Caption(u"PING DISPOSITIVO", px + 45, py + 347, kWhite);
    Caption(busy ? u"ATTENDERE..." : u"VERIFICA ICMP", px + (busy ? 57 : 54), py + 365, kWhite);
  }
  if (!on || !TakeMouseHit() || busy) return;
  PanelTaskState& tasks = PanelTasks();
  tasks.IcmpTestBusy = 1;
  {
    ScopedLock lock(Mutexes().StatusMutex);
    tasks.IcmpTestIp = panel.PanelIp;
    tasks.IcmpTestResult.clear();
  }
  if (Requests().startIcmpTest(panel.PanelIp)) return;
  tasks.IcmpTestBusy = 0;
  ScopedLock lock(Mutexes().StatusMutex);
  tasks.IcmpTestResult = u"Impossibile avviare ping";
}

void ProgressLine(double px, double y3, int32_t progress) {
  const PanelState& panel = Panel();
  SetColour(60, 65, 75);
  DrawRect(px + kLabelX, y3 + 4, kWideWidth, 4);
  const bool mine = FullScanIsMine(panel);
  if (!mine || panel.FullScanState == 0) return;
  const int32_t width = panel.FullScanState == 2
                            ? static_cast<int32_t>(kWideWidth)
                            : std::clamp(progress, 0, 1000) * static_cast<int32_t>(kWideWidth) / 1000;
  if (panel.FullScanState == 3) {
    SetColour(210, 135, 60);
  } else {
    SetColour(0, 210, 175);
  }
  DrawRect(px + kLabelX, y3 + 4, width, 4);
}

void TrustButton(double px, double py, const FrameFacts& f) {
  if (f.slot < 0) return;
  if (IsLocallyAdministeredMac(f.mac) && !IsMeaningfulHostName(f.hostNames)) return;
  const bool on = Button(px + 18, py + 462, 130, 32, f.trusted ? Rgb{45, 135, 65} : Rgb{145, 50, 50},
                         f.trusted ? Rgb{65, 180, 90} : Rgb{195, 70, 70});
  SetFont(Assets().MainFont);
  if (f.trusted) {
    Caption(u"STATO: TRUSTED", px + 27, py + 472, kWhite);
  } else {
    Caption(u"STATO: UNTRUSTED", px + 23, py + 472, kWhite);
  }
  if (on && TakeMouseHit()) TogglePanelTrust(f.slot);
}

void ObservationButton(double px, double py, const FrameFacts& f) {
  if (f.slot < 0) return;
  const bool keyed = !DeviceKey(f.mac, f.hostNames).empty();
  Rgb colour = f.observed ? Rgb{200, 35, 35} : Rgb{75, 75, 75};
  Rgb hover = f.observed ? Rgb{255, 55, 55} : Rgb{130, 75, 75};
  if (!keyed) colour = hover = {70, 70, 70};
  const bool on = Button(px + 168, py + 462, 130, 32, colour, hover);
  SetFont(Assets().SmallFont);
  if (f.observed) {
    Caption(u"RIMUOVI DA", px + 202, py + 465, kWhite);
    Caption(u"OSSERVAZIONE", px + 196, py + 477, kWhite);
  } else {
    Caption(u"SEGNALA COME", px + 192, py + 465, kWhite);
    Caption(u"SOSPETTO", px + 206, py + 477, kWhite);
  }
  if (keyed && on && TakeMouseHit()) TogglePanelObservation(f.slot);
}

void CloseButton(double px, double py) {
  const bool on = Button(px + 702, py + 462, 130, 32, {70, 75, 85}, {210, 50, 50});
  SetFont(Assets().MainFont);
  Caption(u"CHIUDI", px + 742, py + 471, kWhite);
  if (!on || !TakeMouseHit()) return;
  QueueSound(Assets().SoundClick);
  Dialogs().IconChooserOpen = 0;
  PanelState& panel = Panel();
  ScopedLock lock(Mutexes().StatusMutex);
  panel.PanelGeneration += 1;
  panel.PanelOpen = 0;
}

}  // namespace

int32_t PanelSlot() {
  ScopedLock lock(Mutexes().StatusMutex);
  return SlotOfMac(Panel().PanelMac);
}

Text PanelHostText(TextView host, TextView ip, TextView vendor, TextView mac) {
  if (host.empty() || host == ip || IsIPv4Address(host)) return FallbackHostName(vendor, mac);
  return Text(host);
}

Text PanelModelText(bool slotFound, TextView model, TextView probeNames) {
  Text text = u"Nessun modello rilevato";
  if (slotFound && !model.empty()) {
    const Text apple = AppleModelName(model);
    text = apple.empty() ? Text(model) : apple + u" [" + Text(model) + u"]";
  }
  if (!probeNames.empty()) text = MergeUniqueList(text, probeNames);
  return text;
}

FullScanButtonLook FullScanButtonFor(bool otherRunning, bool mine, int32_t state,
                                     int32_t progress, int32_t open) {
  FullScanButtonLook look{kBlue, kBlueHover, u"SCANSIONE PORTE", 45, u"COMPLETA 1-65535", 40,
                          FullScanButtonLook::kStart};
  if (otherRunning) {
    return {kDisabled, kDisabled, u"FULL SCAN OCCUPATO", 35, u"ATTENDERE...", 53,
            FullScanButtonLook::kNone};
  }
  if (!mine) return look;
  if (state == 1) {
    return {{145, 58, 48},
            {190, 75, 60},
            u"SCANSIONE COMPLETA " + Number(progress / 10) + u"%",
            26,
            u"PORTE: " + Number(open) + u" - CLICK ANNULLA",
            26,
            FullScanButtonLook::kStop};
  }
  if (state == 2 || state == 3) {
    look.first = u"RIPETI FULL SCAN";
    look.firstX = 41;
    look.second = state == 2 ? u"PORTE: " + Number(open) : Text(u"ULTIMA ANNULLATA");
    look.secondX = 43;
  }
  return look;
}

int32_t RefreshFullScan(int32_t slot, int32_t* openCount) {
  PanelState& panel = Panel();
  if (openCount) *openCount = 0;
  if (!FullScanIsMine(panel)) return 0;
  // Running is read first: once it reads 0, the count and the list read after it are final.
  const bool running = Requests().fullScanRunning() != 0;
  const int32_t open = Requests().fullScanOpenCount();
  int32_t progress = Requests().fullScanProgress();
  const bool ended = panel.FullScanState == 1 && !running;
  if (open != panel.FullScanShownCount || ended) {
    std::string list(kOpenListBytes, '\0');
    Requests().fullScanOpenList(list.data(), kOpenListBytes);
    panel.FullScanPorts = Trim(EngineText(list.data(), list.size()));
    panel.FullScanShownCount = open;
    if (slot >= 0) {
      ScopedLock lock(Mutexes().StatusMutex);
      ApplyZimaServerRule(slot);
      UpdateDeviceCacheEntry(slot);
    }
    if (ended) {
      panel.FullScanState = Requests().fullScanAborted() ? 3 : 2;
      progress = 1000;
    }
  }
  if (openCount) *openCount = open;
  return progress;
}

void StartPanelFullScan() {
  PanelState& panel = Panel();
  const std::string ip = TextToBytes(panel.PanelIp);
  if (Requests().fullScanStart(ip.c_str()) != 1) return;
  panel.FullScanState = 1;
  panel.FullScanShownCount = -1;
  panel.FullScanIp = panel.PanelIp;
  panel.FullScanPorts.clear();
}

void TogglePanelTrust(int32_t slot) {
  if (slot < 0 || slot >= MaxDevices) return;
  QueueSound(Assets().SoundToggle);
  ToggleTrust(slot);
}

void TogglePanelObservation(int32_t slot) {
  if (ToggleObservation(slot)) QueueSound(Assets().SoundToggle);
}

namespace {

// Dimmed screen behind the panel, the panel's body and its title bar.
void DrawPanelFrame(double px, double py, const Text& ip) {
  SetAlpha(0.55);
  SetColour(10, 10, 10);
  DrawRect(0, 0, LogicalWidth(), LogicalHeight());
  SetAlpha(1.0);
  SetColour(30, 34, 42);
  DrawRect(px, py, 850, 510);
  SetColour(0, 140, 180);
  DrawRect(px, py, 850, 36);
  SetFont(Assets().MainFont);
  Caption(u"ANALISI DISPOSITIVO & PORTE TCP - " + ip, px + 15, py + 10, kWhite);
}

// The texts the panel composes from the slot and the panel's task.
struct PanelTexts {
  Text model;
  Text http;
  Text host;
};

PanelTexts ComposeTexts(const PanelState& panel, const FrameFacts& f) {
  const bool found = f.slot >= 0;
  return {PanelModelText(found, f.model, f.probeNames),
          found && !f.httpServer.empty() ? f.httpServer : Text(u"Nessun banner HTTP Server"),
          PanelHostText(panel.PanelHost, panel.PanelIp, panel.PanelVendor, panel.PanelMac)};
}

// Type icon, the log and name buttons, and the divider of the information column.
void DrawHeaderButtons(double px, double py, const FrameFacts& f, const PanelTexts& texts) {
  DrawTypeIcon(px, py, f);
  const bool onLog = Button(px + 738, py + 5, 104, 26, {35, 145, 70}, {45, 175, 85});
  SetFont(Assets().SmallFont);
  Caption(u"SALVA LOG DEVICE", px + 745, py + 13, kWhite);
  if (onLog && TakeMouseHit()) Requests().writeDeviceLog(f.slot, texts.host, texts.model);
  NameButton(px, py, f);
  SetColour(55, 62, 72);
  DrawRect(px + 192, py + 45, 2, 408);
}

// Addresses, names and vendor; returns the y below the last field.
double DrawInfoColumn(double px, double py, const PanelState& panel, const FrameFacts& f,
                      const PanelTexts& texts) {
  const bool found = f.slot >= 0;
  SetFont(Assets().MainFont);
  Field(px, py + 48, u"Indirizzo IP:", panel.PanelIp, kWhite);
  Field(px, py + 64, u"Indirizzo MAC:", panel.PanelMac, kWhite);
  double y = Field(px, py + 80, u"Nome Host:", texts.host, kWhite);
  if (found && !f.customName.empty()) {
    y = Field(px, y, u"Nome personale:", f.customName, {255, 225, 90});
  }
  y = Field(px, y, u"Produttore:", panel.PanelVendor, kWhite);
  const Text identified = Trim(f.identifiedName);
  if (found && !identified.empty()) y = Field(px, y, u"Nome identificato:", identified, kSoft);
  return y;
}

// Full-scan progress, the port matrix and the full-scan button; returns the progress.
int32_t DrawFullScan(double px, double py, const FrameFacts& f) {
  int32_t open = 0;
  const int32_t progress = RefreshFullScan(f.slot, &open);
  DrawPortMatrix(f.popupPorts, px + 800, py + 40);
  FullScanButton(px, py, progress, open);
  return progress;
}

// Model, HTTP server and SSH fields below the first part; returns the y below them.
double DrawDeviceFields(double px, double y, const FrameFacts& f, const PanelTexts& texts) {
  SetFont(Assets().MainFont);
  y = Field(px, y, u"Modello dispositivo:", texts.model, kLabel);
  y = Field(px, y, u"HTTP Server:", texts.http, kLabel);
  return Field(px, y, u"Servizio SSH (22):", f.popupSsh, kLabel);
}

// What the colour of the device's card means, when it is not the plain one; returns the y below.
double DrawCardColourNote(double px, double y, const FrameFacts& f) {
  const bool found = f.slot >= 0;
  const char16_t* note = nullptr;
  Rgb noteColour{};
  if (f.marked) {
    note = u"CASELLA PORPORA: analisi conclusa dopo 30 secondi senza progressi della scansione.";
    noteColour = {195, 90, 225};
  } else if (found && f.state == kDeviceGateway) {
    note = u"CASELLA VERDE: modem/router - access point principale della rete.";
    noteColour = {85, 190, 95};
  } else if (found && f.state == kDeviceThisComputer) {
    note = u"CASELLA BLU: PC IN USO che sta effettuando la scansione.";
    noteColour = {105, 135, 235};
  }
  if (note) {
    Use(noteColour);
    y = DrawWrappedText(note, px + kLabelX, y + 2, kWideWidth, kLine);
  }
  return y;
}

// Progress line, the open ports, the 8081 preview, the ports the full scan added and the HTTP
// preview.
void DrawPortTexts(double px, double y, int32_t progress, const FrameFacts& f,
                   const PanelState& panel) {
  ProgressLine(px, y, progress);
  Caption(u"PORTE TCP APERTE (SCANSIONE STANDARD):", px + kLabelX, y + 14, {0, 220, 180});
  Use(kWhite);
  y = DrawWrappedText(f.popupPorts, px + kLabelX, y + 34, kWideWidth, kLine);
  if (!f.popup8081.empty()) {
    Caption(u"ANTEPRIMA SERVIZIO TCP 8081:", px + kLabelX, y + 5, {80, 185, 235});
    SetFont(Assets().SmallFont);
    Use(kSoft);
    y = DrawWrappedText(f.popup8081, px + kLabelX, y + 25, kWideWidth, kSmallLine);
    SetFont(Assets().MainFont);
  }
  if (FullScanIsMine(panel) && panel.FullScanState > 0 && !panel.FullScanPorts.empty()) {
    const Text added = PortsAddedByFullScan(panel.FullScanPorts, f.popupPorts);
    if (!added.empty()) {
      Caption(u"PORTE AGGIUNTE DALLA FULL SCAN:", px + kLabelX, y + 5, {255, 175, 45});
      Use({255, 215, 105});
      y = DrawWrappedText(added, px + kLabelX, y + 25, kWideWidth, kLine);
    }
  }
  if (!f.popupHttp.empty()) {
    SetColour(60, 65, 75);
    DrawRect(px + kLabelX, y + 4, kWideWidth, 2);
    Caption(u"ANTEPRIMA HTTP (Porta 80) - COMPLETA:", px + kLabelX, y + 14, {220, 180, 0});
    SetFont(Assets().SmallFont);
    Use({200, 200, 200});
    DrawWrappedText(f.popupHttp, px + kLabelX, y + 34, kWideWidth, kSmallLine);
  }
}

// Trust, observation and close buttons at the foot of the panel.
void DrawFooterButtons(double px, double py, const FrameFacts& f) {
  TrustButton(px, py, f);
  ObservationButton(px, py, f);
  CloseButton(px, py);
}

}  // namespace

void DrawDevicePanel() {
  PanelState& panel = Panel();
  g_pointerToChooser = Dialogs().IconChooserOpen != 0;
  const bool large = Shared().LargeLayout.load();
  const double px = large ? 525 : 250;
  const double py = large ? 202 : 70;

  DrawPanelFrame(px, py, panel.PanelIp);
  const FrameFacts f = ReadFacts(panel);
  const PanelTexts texts = ComposeTexts(panel, f);
  DrawHeaderButtons(px, py, f, texts);
  double y = DrawInfoColumn(px, py, panel, f, texts);
  DrawOsBlock(px, py, f);
  const int32_t progress = DrawFullScan(px, py, f);
  StimButton(px, py, f, panel);
  PingButton(px, py, f, panel);
  y = DrawDeviceFields(px, y, f, texts);
  y = DrawCardColourNote(px, y, f);
  DrawPortTexts(px, y, progress, f, panel);
  // The icon chooser draws over the rest of the panel and takes its clicks.
  if (Dialogs().IconChooserOpen) {
    IconChooserDialog(f.slot, MouseX(), MouseY());
    return;
  }
  DrawFooterButtons(px, py, f);
}

}  // namespace tarvolis
