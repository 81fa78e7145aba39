// The scan log and the device log.
#include "app/scan_log.h"

#include <cstdio>
#include <vector>

#include "app/panel_tasks.h"
#include "base/text_keys.h"
#include "identify/os_codes.h"
#include "identify/port_rules.h"
#include "identify/register_device.h"
#include "model/device_table.h"
#include "model/local_address.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/sound_queue.h"
#include "probes/dhcp_listener.h"
#include "probes/passive_listener.h"
#include "probes/service_probes.h"
#include "probes/system_info.h"
#include "screen/analysis_panel.h"
#include "screen/ui_assets.h"

namespace tarvolis {
namespace {

constexpr char16_t kMiddleDot = u'\u00B7';
constexpr int32_t kSeparatorWidth = 176;
constexpr size_t kMaxMacNameChars = 64;
constexpr int32_t kFactBufferSize = 512;
constexpr int32_t kDiagnosticsBufferSize = 4096;
constexpr int kDiagnosticsLimitMs = 5000;
constexpr int64_t kErrorBannerMs = 4000;
constexpr int64_t kSavedBannerMs = 5000;

TextEditorStarter g_editorStarter = nullptr;
ModelDiagnosticsProbe g_diagnosticsProbe = nullptr;

bool StartEditor(const std::string& path) {
  return g_editorStarter != nullptr ? g_editorStarter(path) : OpenInTextEditor(path);
}

Text Number(int64_t n) { return AsciiText(std::to_string(n).c_str()); }

// A device text as one line of data: every control character becomes a blank.
Text OneLine(TextView text) {
  Text out(text);
  for (char16_t& c : out) {
    if (c < 0x20 || c == 0x7F) c = u' ';
  }
  return out;
}

// A device list for the scan log: one line, "|" shown as the middle dot.
Text ListCell(TextView text) { return ReplaceAll(OneLine(text), u"|", Text(1, kMiddleDot)); }

// The computer's facts come as UTF-8 (os-release is UTF-8 by definition).
Text FactOrUnavailable(int found, const char* buffer) {
  const Text text = found == 1 ? EngineText(buffer, kFactBufferSize, EngineCoding::Utf8) : Text();
  return text.empty() ? Text(u"non disponibile") : text;
}

// A file that people read: UTF-8, lines ending in LF (store files stay one byte per character
// with CR LF).
bool WriteReadableLines(const std::string& path, const std::vector<Text>& lines) {
  std::string bytes;
  for (const Text& line : lines) bytes.append(TextToUtf8(line)).push_back('\n');
  return RewriteFileBytes(path, bytes);
}

Text Separator() { return Text(kSeparatorWidth, u'-'); }

// Replaces each code unit of `from` by `to`.
Text ReplaceChars(TextView text, TextView from, char16_t to) {
  Text out(text);
  for (char16_t& c : out) {
    if (from.find(c) != TextView::npos) c = to;
  }
  return out;
}

bool IsSafeNameChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
         c == u'-' || c == u'_';
}

// Creates LOG/ in the program's folder; its path, or "" when it cannot be made.
std::string LogFolder() {
  std::string folder = Paths().AppDir + "/LOG";
  return CreateFolder(folder) ? folder : std::string();
}

// "12 Dec 2026", "13:45:10" of the same instant.
struct DateTime {
  Text date;
  Text time;
};

DateTime NowTexts() {
  LocalTime now = LocalNow();
  return {LocalDateText(now), LocalTimeText(now)};
}

// Both per-device lines of a slot; the caller holds StatusMutex.
void AppendSlotLines(int32_t s, std::vector<Text>& lines) {
  DeviceTable& d = Devices();
  Text line1 = PadColumn(ShortIpLabel(OneLine(d.DeviceIp[s])), 8) + u" | " +
               PadColumn(OneLine(d.DeviceFirstSeen[s]), 5) + u" | " +
               PadColumn(ListCell(d.DeviceVendor[s]), 32) + u" | " + ListCell(d.DeviceHostNames[s]);
  Text type = Number(d.DeviceType[s]);
  int32_t icon = IconOverrideFor(d.DeviceMac[s], d.DeviceHostNames[s]);
  if (icon > 0) type += u" / " + Number(icon);
  Text typeOs = PadColumn(type, 7) + u" - " + PadColumn(Number(d.DeviceOsFinal[s]), 3) + u" - " +
                PadColumn(Number(d.DeviceOsAssigned[s]), 3) + u" - " +
                PadColumn(Number(d.DeviceOsScan[s]), 3);
  Text probes = ListCell(d.DeviceProbeNames[s]);
  if (IsSecondNasPort(s) != 0) {
    probes = Text(u"DS225 ") + kMiddleDot + u" seconda interfaccia Ethernet sullo stesso NAS " +
             kMiddleDot + u" " + probes;
  }
  Text line2 = PadColumn(OneLine(d.DeviceMac[s]), 8) + u" | " + Text(5, u' ') + u" | " +
               PadColumn(typeOs, 32) + u" | " + probes;
  lines.push_back(std::move(line1));
  lines.push_back(std::move(line2));
  lines.push_back(Separator());
}

Text OsLine(const char16_t* label, int32_t code) {
  return Text(label) + OsName(code) + u" [" + Number(code) + u"]";
}

}  // namespace

Text PadColumn(TextView text, int32_t width) {
  if (width <= 0) return {};
  Text out = IsIPv4Address(text) ? Text() : Text(text);
  out.resize(static_cast<size_t>(width), u' ');
  return out;
}

Text ShortIpLabel(TextView ip) {
  size_t last = ip.rfind(u'.');
  if (last == TextView::npos || last == 0) return Text(ip);
  size_t secondLast = ip.rfind(u'.', last - 1);
  if (secondLast == TextView::npos) return Text(ip);
  Text label(ip.substr(secondLast + 1));
  if (label.size() >= 3 && label.size() <= 6) label.resize(7, u' ');
  return label;
}

Text StripColons(TextView text) { return ReplaceAll(text, u":", u""); }

Text PcOsText() {
  char buffer[kFactBufferSize] = {};
  return FactOrUnavailable(WindowsVersionText(buffer, kFactBufferSize), buffer);
}

Text PcCpuText() {
  char buffer[kFactBufferSize] = {};
  return FactOrUnavailable(CpuNameText(buffer, kFactBufferSize), buffer);
}

Text AdapterText(TextView ip) {
  if (ip.empty()) return u"non disponibile";
  char buffer[kFactBufferSize] = {};
  std::string bytes = TextToBytes(ip);
  return FactOrUnavailable(AdapterNameForIp(bytes.c_str(), buffer, kFactBufferSize), buffer);
}

Text DeviceLogFileName(TextView mac) {
  Text key = Trim(mac);
  if (key.empty()) key = u"MAC_SCONOSCIUTO";
  key = ReplaceChars(ReplaceChars(key, u":/\\", u'-'), u" ", u'_');
  for (char16_t& c : key) {
    if (!IsSafeNameChar(c)) c = u'-';
  }
  if (key.size() > kMaxMacNameChars) key.resize(kMaxMacNameChars);
  DateTime now = NowTexts();
  Text stamp = ReplaceChars(ReplaceChars(now.date + u"_" + now.time, u"/\\:", u'-'), u" ", u'_');
  return key + u"_" + stamp + u".txt";
}

Text ModelDiagnosticsText(TextView ip) {
  if (!IsProbedAddress(ip)) return {};
  std::string bytes = TextToBytes(ip);
  std::vector<char> buffer(kDiagnosticsBufferSize, '\0');
  ModelDiagnosticsProbe probe = g_diagnosticsProbe != nullptr ? g_diagnosticsProbe : ModelDiagnostics;
  if (probe(bytes.c_str(), buffer.data(), kDiagnosticsBufferSize, kDiagnosticsLimitMs) < 0) return {};
  return EngineText(buffer.data(), buffer.size());
}


void WriteScanLog(float lastCycleSeconds, int32_t cycle) {
  std::string folder = LogFolder();
  if (folder.empty()) return;
  DateTime now = NowTexts();
  Text name = ReplaceChars(u"scan_log_" + now.date + u"_" + StripColons(now.time) + u"_ciclo" +
                               Number(cycle) + u".txt",
                           u" ", u'_');
  std::string path = folder + "/" + TextToBytes(name);

  Text localIp = ReadLocalIp();
  size_t devicesThisCycle = 0;
  {
    ScopedLock lock(Mutexes().StatusMutex);
    devicesThisCycle = static_cast<size_t>(DistinctDevicesThisCycle());
  }
  char seconds[64] = {};
  std::snprintf(seconds, sizeof seconds, "%#.9g", static_cast<double>(lastCycleSeconds));

  std::vector<Text> lines;
  lines.push_back(Text(u"LOG SCANSIONE RETE - BUILD ") + BuildNumber + u" - CICLO #" + Number(cycle));
  lines.push_back(Text(u"Build programma: ") + BuildNumber);
  lines.push_back(u"Data/Ora: " + now.date + u" " + now.time);
  lines.push_back(u"PC scansione - Sistema operativo: " + OneLine(PcOsText()));
  lines.push_back(u"PC scansione - Processore: " + OneLine(PcCpuText()));
  lines.push_back(u"PC scansione - Scheda di rete: " + OneLine(AdapterText(localIp)));
  lines.push_back(u"PC scansione - IP locale: " + OneLine(localIp));
  lines.push_back(u"Dispositivi Rilevati: " + Number(static_cast<int64_t>(devicesThisCycle)));
  lines.push_back(u"Listener passivo: attivo=" + Number(Shared().PassiveListenerActive.load()) +
                  u"  host sentiti=" + Number(ObservedIpCount()) + u"  eventi=" +
                  Number(ObservedProcessedCount()));
  lines.push_back(u"Listener DHCP: attivo=" + Number(Shared().DhcpListenerActive.load()) +
                  u"  catturate=" + Number(DhcpPacketCount()) + u"  nomi noti=" +
                  Number(DhcpNamedCount()) + u"  caricati da file=0");
  lines.push_back(u"Durata Scansione: " + AsciiText(seconds) + u" secondi");
  lines.push_back(Text());
  lines.push_back(Separator());
  {
    ScopedLock lock(Mutexes().StatusMutex);
    int32_t count = Devices().DeviceCount.load();
    for (int32_t s = 0; s < count && s < MaxDevices; ++s) AppendSlotLines(s, lines);
  }
  if (!WriteReadableLines(path, lines)) return;
  StartEditor(path);
}

void WriteDeviceLog(int32_t slot, TextView hostText, TextView modelText) {
  PanelState& panel = Panel();
  std::string folder = LogFolder();
  Text fileName = DeviceLogFileName(panel.PanelMac);
  DateTime now = NowTexts();

  int32_t osFinal = panel.PanelOsCode;
  int32_t osAssigned = 0;
  int32_t osScan = 0;
  Text model;
  Text server;
  Text identified;
  Text panelIp;
  Text sshText;
  Text portsText;
  Text text8081;
  Text httpText;
  {
    ScopedLock lock(Mutexes().StatusMutex);
    DeviceTable& d = Devices();
    if (slot >= 0 && slot < MaxDevices) {
      osFinal = d.DeviceOsFinal[slot];
      osAssigned = d.DeviceOsAssigned[slot];
      osScan = d.DeviceOsScan[slot];
      model = d.DeviceModel[slot];
      server = d.DeviceHttpServer[slot];
      identified = Trim(d.DeviceIdentifiedName[slot]);
    }
    panelIp = panel.PanelIp;
    PanelTaskState& tasks = PanelTasks();
    sshText = tasks.PopupSshText;
    portsText = tasks.PopupPortsText;
    text8081 = tasks.Popup8081Text;
    httpText = tasks.PopupHttpText;
  }
  if (identified.empty()) identified = u"Nessuna identificazione automatica";

  std::vector<Text> lines;
  lines.push_back(u"LOG SINGOLO DISPOSITIVO");
  lines.push_back(u"Data/Ora: " + now.date + u" " + now.time);
  lines.push_back(Text());
  lines.push_back(u"Indirizzo IP: " + OneLine(panelIp));
  lines.push_back(u"Indirizzo MAC: " + OneLine(panel.PanelMac));
  lines.push_back(u"Nome Host: " + OneLine(hostText));
  lines.push_back(u"Produttore: " + OneLine(panel.PanelVendor));
  lines.push_back(u"Nome identificato dal programma: " + OneLine(identified));
  lines.push_back(OsLine(u"OS definitivo: ", osFinal));
  lines.push_back(OsLine(u"OS assegnato: ", osAssigned));
  lines.push_back(OsLine(u"OS da scansione: ", osScan));
  lines.push_back(u"Modello / rilevazioni complete: " + OneLine(modelText));
  lines.push_back(u"Modello grezzo: " + OneLine(model));
  lines.push_back(u"Diagnostica origine modello: " + OneLine(ModelDiagnosticsText(panelIp)));
  lines.push_back(u"HTTP Server: " + OneLine(server));
  lines.push_back(u"Servizio SSH (22): " + OneLine(sshText));
  lines.push_back(u"Porte TCP aperte: " + OneLine(portsText));
  if (panel.FullScanIp == panelIp && !panel.FullScanPorts.empty()) {
    Text added = PortsAddedByFullScan(panel.FullScanPorts, portsText);
    if (!added.empty()) lines.push_back(u"Porte aggiunte dalla scansione completa: " + OneLine(added));
  }
  if (!text8081.empty()) lines.push_back(u"Anteprima servizio TCP 8081: " + OneLine(text8081));
  if (!httpText.empty()) {
    lines.push_back(Text());
    lines.push_back(u"ANTEPRIMA HTTP COMPLETA:");
    // The preview keeps its own line breaks (written as LF); it is the last block of the file.
    Text preview = ReplaceAll(ReplaceAll(httpText, u"\r\n", u"\n"), u"\r", u"\n");
    for (const Text& part : Split(preview, u"\n")) lines.push_back(OneLine(part));
  }

  std::string path = folder.empty() ? std::string() : folder + "/" + TextToBytes(fileName);
  if (path.empty() || !WriteReadableLines(path, lines)) {
    SetBanner(u"ERRORE: impossibile creare il log del dispositivo", true, NowMs() + kErrorBannerMs);
    return;
  }
  SetBanner(u"Log dispositivo salvato: " + fileName, false, NowMs() + kSavedBannerMs);
  QueueSound(Assets().SoundConfirm);
  StartEditor(path);
}

void SetTextEditorStarterForTest(TextEditorStarter starter) { g_editorStarter = starter; }
void SetModelDiagnosticsForTest(ModelDiagnosticsProbe probe) { g_diagnosticsProbe = probe; }

}  // namespace tarvolis
