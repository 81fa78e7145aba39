#include "identify/model_rules.h"

#include <array>
#include <iterator>
#include <utility>

#include "base/text_keys.h"
#include "identify/device_types.h"
#include "identify/os_codes.h"
#include "identify/phrases.h"
#include "identify/port_rules.h"
#include "identify/vendor_words.h"
#include "model/device_table.h"
#include "model/installation_settings.h"

namespace tarvolis {

namespace {

enum class Match { kEquals, kStarts, kContains };

struct BannerLabel {
  Match match;
  const char16_t* banner;
  const char16_t* label;
};

// In the order they are tested; the last matching row gives the label.
constexpr BannerLabel kBannerLabels[] = {
    {Match::kEquals, u"VIRATA", u" [Hewlett Packard web server]"},
    {Match::kStarts, u"DEBUT", u" [Brother HTTP web server]"},
    {Match::kStarts, u"NGINX", u" [EngineX HTTP web server]"},
    {Match::kEquals, u"CADDY", u" [container docker]"},
    {Match::kContains, u"MICROSOFT-IIS", u" [Microsoft local web server]"},
    {Match::kEquals, u"SHIP 2.0", u" [dispositivo Tapo/Kasa]"},
    {Match::kEquals, u"TP-LINK HTTPD/1.0", u" [range extender]"},
    {Match::kStarts, u"AIRPORT", u"(modello annunciato)"},
    {Match::kEquals, u"CHROMECAST", u" [Streaming video]"},
    {Match::kEquals, u"AGHP", u" [Firmware Telecom]"},
};
static_assert(std::size(kBannerLabels) == 10);

bool Matches(TextView upper, const BannerLabel& row) {
  switch (row.match) {
    case Match::kEquals: return upper == row.banner;
    case Match::kStarts: return StartsWith(upper, row.banner);
    case Match::kContains: return Contains(upper, row.banner);
  }
  return false;
}

bool ContainsAny(TextView text, std::initializer_list<const char16_t*> words) {
  for (const char16_t* w : words)
    if (Contains(text, w)) return true;
  return false;
}

bool IsTimeCapsuleText(TextView upper) {
  return Contains(upper, u"TIMECAPSULE") || Contains(upper, u"TIME CAPSULE");
}

bool IsDistroCode(int32_t os) { return os >= kOsLinuxEmbedded && os <= kOsFedora; }

bool IsTableSlot(int32_t slot) { return slot >= 0 && slot < MaxDevices; }

void RemoveItems(Text& description, std::initializer_list<const char16_t*> items) {
  for (const char16_t* item : items) description = RemoveDashItem(description, item);
}

}  // namespace

std::vector<Text> ModelWords(TextView text, std::initializer_list<const char16_t*> separators) {
  Text u = Upper(text);
  for (const char16_t* sep : separators) u = ReplaceAll(u, sep, u" ");
  std::vector<Text> words;
  for (Text& w : Split(u, u" ")) {
    Text t = Trim(w);
    if (!t.empty()) words.push_back(std::move(t));
  }
  return words;
}

Text AnnotateHttpServer(TextView text) {
  Text trimmed = Trim(text);
  if (trimmed.empty()) return trimmed;
  const Text u = Upper(trimmed);
  const char16_t* label = nullptr;
  for (const BannerLabel& row : kBannerLabels)
    if (Matches(u, row)) label = row.label;
  if (label) trimmed += label;
  return trimmed;
}

Text RenameTimeCapsule(TextView list, TextView hostNames) {
  if (!Contains(Upper(hostNames), u"ZIMAOS") || !IsTimeCapsuleText(Upper(list))) return Text(list);
  Text merged;
  for (const Text& raw : Split(list, u" | ")) {
    Text item = Trim(raw);
    if (IsTimeCapsuleText(Upper(item)))
      item = u"Servizio virtuale ZimaOS compatibile Apple Time Machine";
    merged = MergeUniqueList(merged, item);
  }
  return merged;
}

int32_t TypeFromModel(TextView text, int32_t type) {
  const Text u = Upper(AnnotateHttpServer(text));
  if (ContainsAny(u, {u"MAC MINI", u"MACMINI"})) return kTypeMacMini;
  if (ContainsAny(u, {u"MACBOOKPRO", u"MACBOOKAIR", u"MACBOOK"})) return kTypeLaptop;
  if (Contains(u, u"CHROMECAST")) return kTypeChromecast;
  if (Contains(u, u"TP-LINK HTTPD/1.0")) return kTypeRangeExtender;
  return type;
}

bool HasArchLinuxWord(TextView text) {
  const Text u = Upper(text);
  const auto letter = [&u](size_t i) { return u[i] >= u'A' && u[i] <= u'Z'; };
  for (size_t i = u.find(u"ARCH"); i != Text::npos; i = u.find(u"ARCH", i + 1)) {
    if (i > 0 && letter(i - 1)) continue;
    size_t end = i + 4;
    if (u.compare(end, 5, u"LINUX") == 0) end += 5;
    if (end == u.size() || !letter(end)) return true;
  }
  return false;
}

int32_t OsFromModel(TextView text, int32_t os) {
  const Text u = UpperTrim(text);
  if (Contains(u, u"DEBIAN")) return kOsDebian;
  if (Contains(u, u"UBUNTU")) return kOsUbuntu;
  if (Contains(u, u"FEDORA")) return kOsFedora;
  if (HasArchLinuxWord(u)) return kOsArch;
  if (Contains(u, u"MINT")) return kOsMint;
  if (ContainsAny(u, {u"MACBOOKPRO", u"MACBOOKAIR", u"MACBOOK", u"IMAC", u"MACMINI"}))
    return kOsMacos;
  return os;
}

int32_t TypeFromCastName(TextView banner, int32_t type) {
  const Text u = Upper(banner);
  if (ContainsAny(u, {u"GOOGLE CAST", u"ANDROID TV"})) return kTypeChromecast;
  if (Contains(u, u"NEST HUB")) return kTypeNestHub;
  if (Contains(u, u"HOME MINI")) return kTypeHomeMini;
  return type;
}

bool IsRealtekVendor(TextView vendor) { return VendorIs(vendor, VendorWord::kRealtek); }
bool IsChongqingFuguiVendor(TextView vendor) {
  return VendorIs(vendor, VendorWord::kChongqingFugui);
}

bool IsZimaTimeMachine(TextView hostNames, TextView model, TextView probeNames) {
  if (!Contains(Upper(hostNames), u"ZIMAOS")) return false;
  const Text u = Upper(Text(model) + u" | " + Text(probeNames));
  return ContainsAny(u, {u"TIMECAPSULE", u"TIME CAPSULE",
                         u"SERVIZIO VIRTUALE ZIMAOS COMPATIBILE APPLE TIME MACHINE"});
}

bool IsZimaRealServer(TextView ip, TextView hostNames, TextView) {
  if (!Contains(Upper(hostNames), u"ZIMAOS")) return false;
  const Text server = Installation().Get("ZimaServerAddress");
  return !server.empty() && Trim(ip) == server;
}

Text FindSynologyModel(TextView text) {
  static constexpr const char16_t* kPrefixes[] = {u"DS", u"RS", u"FS", u"SA",
                                                  u"UC", u"DVA", u"DX", u"RX"};
  static_assert(std::size(kPrefixes) == 8);
  for (Text w : ModelWords(text, {u"|", u"/", u"\\\\", u"(", u")", u"[", u"]", u",", u";", u":"})) {
    while (!w.empty() && (w.back() == u'.' || w.back() == u'-')) w.pop_back();
    if (w.empty()) continue;
    bool digit = false;
    for (char16_t c : w) digit = digit || (c >= u'0' && c <= u'9');
    if (!digit) continue;
    for (const char16_t* p : kPrefixes)
      if (StartsWith(w, p)) return w;
  }
  return Text();
}

Text SynologyDescription(TextView vendor, TextView model, TextView probeNames,
                         TextView description) {
  if (!VendorIs(vendor, VendorWord::kSynology)) return Text(description);
  const Text m = FindSynologyModel(Text(model) + u" | " + Text(probeNames));
  if (!m.empty()) return u"NAS Synology " + m;
  if (Trim(description).empty()) return u"NAS Synology";
  return Text(description);
}

void SetNetworkDeviceOs(int32_t slot) {
  if (!IsTableSlot(slot)) return;
  DeviceTable& d = Devices();
  d.DeviceOsAssigned[slot] = kOsLinux;
  d.DeviceOsFinal[slot] = IsDistroCode(d.DeviceOsScan[slot]) ? d.DeviceOsScan[slot] : 6;
}

void RemoveApplePhrases(int32_t slot) {
  if (!IsTableSlot(slot)) return;
  RemoveItems(Devices().DeviceDescription[slot],
              {u"iPhone/iPad", u"smartphone Apple", u"iPad tablet"});
}

void JoinSlotDescription(int32_t slot, TextView phrase) {
  if (!IsTableSlot(slot)) return;
  DeviceTable& d = Devices();
  d.DeviceDescription[slot] = JoinDescription(d.DeviceDescription[slot], phrase, u" - ");
  d.DeviceDescriptionShown[slot] = StripCategoryWords(d.DeviceDescription[slot]);
}

void ApplyHttpBannerRules(int32_t slot, TextView banner) {
  if (!IsTableSlot(slot)) return;
  DeviceTable& d = Devices();
  const Text b = Upper(banner);
  if (Contains(b, u"LINUX") && !Contains(b, u"ANDROID") &&
      !IsDistroCode(d.DeviceOsAssigned[slot])) {
    d.DeviceOsAssigned[slot] = kOsLinux;
    d.DeviceOsScan[slot] = kOsLinux;
    d.DeviceOsFinal[slot] = kOsLinux;
  }
  if (Contains(b, u"AGHP")) {
    d.DeviceType[slot] = kTypeModem;
    SetNetworkDeviceOs(slot);
    RemoveApplePhrases(slot);
    JoinSlotDescription(slot, u"Modem TIM");
  }
  d.DeviceType[slot] = TypeFromCastName(banner, d.DeviceType[slot]);
  if (Contains(b, u"MICROSOFT-IIS")) {
    d.DeviceOsAssigned[slot] = kOsWindows;
    d.DeviceOsScan[slot] = kOsWindows;
    d.DeviceOsFinal[slot] = kOsWindows;
  }
}

void ApplyOldDlinkCamRule(int32_t slot, TextView ports) {
  if (!IsTableSlot(slot)) return;
  DeviceTable& d = Devices();
  if (!Contains(Upper(d.DeviceHostNames[slot]), u"CHECKING LANGUAGE")) return;
  const Text t = Upper(d.DeviceVendor[slot] + u" " + d.DeviceHttpServer[slot] + u" " +
                       d.DeviceModel[slot] + u" " + d.DeviceProbeNames[slot]);
  const bool camera = PortListHas(ports, 554) || HasVendorWords(t, VendorWord::kDlinkCamera) ||
                      PortListHas(d.DevicePorts[slot], 554);
  if (!camera) return;

  d.DeviceType[slot] = kTypeIpCamera;
  if (Trim(d.DeviceDescription[slot]).empty())
    d.DeviceDescription[slot] = !Trim(d.DeviceRuleDescription[slot]).empty()
                                    ? d.DeviceRuleDescription[slot]
                                    : d.DeviceDescriptionShown[slot];
  JoinSlotDescription(slot, u"Vecchio dispositivo Linux (possibile IP-CAM)");

  if (!IsDistroCode(d.DeviceOsAssigned[slot])) d.DeviceOsAssigned[slot] = kOsLinux;
  if (!IsDistroCode(d.DeviceOsScan[slot])) d.DeviceOsScan[slot] = kOsLinux;
  d.DeviceOsFinal[slot] = PreferDistroOs(d.DeviceOsAssigned[slot], d.DeviceOsScan[slot]);
}

void ApplyLateVendorRules(int32_t slot, TextView vendor) {
  if (!IsTableSlot(slot)) return;
  DeviceTable& d = Devices();
  if (IsRealtekVendor(vendor)) {
    d.DeviceType[slot] = kTypePc;
    JoinSlotDescription(slot, u"Desktop/Laptop PC");
  }
  if (IsChongqingFuguiVendor(vendor)) {
    d.DeviceType[slot] = kTypeLaptop;
    RemoveItems(d.DeviceDescription[slot],
                {u"Desktop/Laptop PC", u"PC fisso/Desktop", u"PC fisso Windows",
                 u"Scheda di rete ETH su PC fisso HP"});
    JoinSlotDescription(slot, u"Vecchio laptop HP/ASUS");
  }
  if (IsZimaTimeMachine(d.DeviceHostNames[slot], d.DeviceModel[slot], d.DeviceProbeNames[slot]) &&
      !IsZimaRealServer(d.DeviceIp[slot], d.DeviceHostNames[slot], d.DevicePorts[slot])) {
    d.DeviceDescription[slot] = u"Macchina virtuale";
    d.DeviceDescriptionShown[slot] = u"Macchina virtuale";
    d.DeviceType[slot] = kTypeVirtualMachine;
  }
}

void ApplyGigasetRule(int32_t slot) {
  if (!IsTableSlot(slot)) return;
  DeviceTable& d = Devices();
  d.DeviceType[slot] = kTypeCordlessPhone;
  d.DeviceOsAssigned[slot] = kOsMicrocontroller;
  d.DeviceOsFinal[slot] = kOsMicrocontroller;
}

void ApplyDishwasherRule(int32_t slot) {
  if (!IsTableSlot(slot)) return;
  DeviceTable& d = Devices();
  const Text hosts = Upper(d.DeviceHostNames[slot]);
  const bool dishwasher = Contains(hosts, u"DISHWASHER") || Contains(hosts, u"LAVASTOVIGLIE");
  d.DeviceType[slot] = dishwasher ? kTypeDishwasher : kTypeWasher;
  const char16_t* text = dishwasher ? u"Lavastoviglie" : u"Dispositivo domestico di lavaggio";
  d.DeviceDescription[slot] = text;
  d.DeviceDescriptionShown[slot] = text;
}

bool ApplyUbuntuPcRule(int32_t slot) {
  DeviceTable& t = Devices();
  if (t.DeviceType[slot] > 19 || !Contains(Upper(t.DeviceProbeNames[slot]), u"UBUNTU")) return false;
  t.DeviceType[slot] = kTypePc;
  return true;
}

}  // namespace tarvolis
