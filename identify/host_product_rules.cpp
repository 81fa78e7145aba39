#include "identify/host_product_rules.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "base/text_keys.h"
#include "identify/device_types.h"
#include "identify/model_rules.h"
#include "identify/os_codes.h"
#include "identify/phrases.h"
#include "identify/register_device.h"
#include "identify/vendor_tables.h"
#include "identify/vendor_words.h"
#include "model/device_keys.h"
#include "model/device_table.h"
#include "model/user_lists.h"

namespace tarvolis {

namespace {

// ---- Keyword rows (host keywords; phone, watch and Apple words) --------------------------------

enum class Cond {
  kNone,
  kElse,              // part of a chain with the rows before it: only the chain's first match acts
  kTypeBelow21,       // the whole row only while the type is below 21
  kNotAmazonFireTv,   // not a Fire TV of an Amazon vendor
};

// Gates the type and the OS of a row (its phrase is always added).
enum class Gate { kAlways, kTypeLe20, kTypeLe1, kTypeNot20 };

// Rows with a match or an effect of their own, handled next to the loop.
enum class Special { kNone, kModem, kEcho, kXiaomi, kRedmi, kBms, kAndroid };

struct HostRule {
  std::array<const char16_t*, 5> any;  // the host words contain one of them (null: unused)
  const char16_t* without;             // and not this
  VendorWord vendor;                   // the vendor passes this test
  Cond cond;
  Gate gate;
  int32_t type;            // 0: not set
  const char16_t* phrase;  // null: none
  int32_t os;              // 0: not set
  bool trust;
  Special special;
};

constexpr HostRule Host(const char16_t* word, int32_t type, const char16_t* phrase,
                        int32_t os = 0) {
  return {{word}, nullptr, VendorWord::kAny, Cond::kNone, Gate::kAlways, type, phrase, os, false,
          Special::kNone};
}

constexpr HostRule With(HostRule r, Cond cond) {
  r.cond = cond;
  return r;
}

constexpr HostRule Gated(HostRule r, Gate gate) {
  r.gate = gate;
  return r;
}

constexpr HostRule Marked(HostRule r, Special special) {
  r.special = special;
  return r;
}

constexpr HostRule Trusted(HostRule r) {
  r.trust = true;
  return r;
}

constexpr HostRule kFireTvRule{{u"AFT", u"FIRETV", u"FIRE TV", u"FIREOS", u"FIRE OS"}, nullptr,
                               VendorWord::kAmazon, Cond::kNone, Gate::kAlways, kTypeFireTv,
                               u"FireTv Amazon ", kOsFireOs, true, Special::kNone};
constexpr HostRule kWasherRule{{u"WASHER"}, u"DISHWASHER", VendorWord::kAny, Cond::kNone,
                               Gate::kAlways,
                               kTypeWasher, u"Lavatrice smart ", kOsNone, false, Special::kNone};

// Host keyword rules in their order; each row is tested on its own unless chained with kElse.
constexpr HostRule kHostRules[] = {
    Marked(Host(u"MODEM", kTypeModem, u"Modem/Router ", kOsLinux), Special::kModem),
    Host(u"RK3308", kTypeEmbeddedLinux, u"CPU dedicata alla robotica "),
    Host(u"LAVATRICE", kTypeWasher, u"Lavatrice "),
    Host(u"FRIGORIFERO", kTypeFridge, u"Frigorifero "),
    Host(u"LAVASTOVIGLIE", kTypeDishwasher, u"Lavastoviglie "),
    Host(u"CONDIZIONATORE", kTypeAirConditioner, u"Condizionatore "),
    Host(u"SWEEPER", kTypeRobotCleaner, u"Aspirapolvere Robot ", kOsLinux),
    Host(u"VACUUM", kTypeRobotCleaner, u"Aspirapolvere Robot ", kOsLinux),
    Host(u"BATOCERA", kTypeRetroConsole, u"Retrogaming Console ", kOsLinux),
    Host(u"EPSON", kTypeEpsonCanonPrinter, u"Stampante di rete Epson ", kOsLinux),
    Host(u"CANON", kTypeEpsonCanonPrinter, u"Stampante di rete Canon ", kOsLinux),
    Host(u"SLZB-06", kTypeZigbeeHub, u"HUB Zigbee SLZB-06 ETH/WIFI ", kOsLinux),
    With(Host(u"SLZB-", kTypeZigbeeHub, u"Probabile HUB ETH/WIFI Zigbee ", kOsLinux), Cond::kElse),
    kWasherRule,
    Host(u"DISHWASHER", kTypeDishwasher, u"Lavastoviglie "),
    Host(u"DRYER", kTypeWasher, u"Asciugatrice smart "),
    Host(u"PLUG", kTypeSmartPlug, u"Presa domotica "),
    kFireTvRule,
    With(Marked(Host(nullptr, kTypeEcho, u"Amazon Echo / Alexa "), Special::kEcho), Cond::kElse),
    Trusted(Host(u"CHROMECAST", kTypeChromecast, u"Google Chromecast ")),
    Host(u"CHROMEBOOK", kTypeLaptop, u"Google Chromebook ", kOsChromeOs),
    With(Host(u"CHROME", kTypeLaptop, u"Google Chromebook ", kOsChromeOs), Cond::kTypeBelow21),
    With(Host(u"VIVO-", kTypeSmartphone, u"Vivo smartphone ", kOsAndroid), Cond::kTypeBelow21),
    With(Host(u"HUAWEI-P", kTypeSmartphone, u"Huawei smartphone serie P. ", kOsAndroid),
         Cond::kTypeBelow21),
    Host(u"NINTENDO", kTypeNintendo, u"Console Nintendo ", kOsAndroidLinux),
    Host(u"A0001", kTypeSmartphone, u"probabile smartphone OnePlus 1 ", kOsAndroid),
    Host(u"T20S", kTypeTablet, u"Possibile tablet Doogee ", kOsAndroid),
    Host(u"GOOGLE-HUB", kTypeNestHub, u"Google Home HUB ", kOsAndroid),
    Host(u"INTERCOM", kTypeDoorbell, u"Dispositivo di comunicazione audio "),
    Marked(Host(nullptr, kTypeSmartphone, nullptr, kOsAndroid), Special::kXiaomi),
    With(Marked(Host(u"REDMI", kTypeSmartphone, nullptr, kOsAndroid), Special::kRedmi),
         Cond::kElse),
    Host(u"ROBOT", kTypeRobotCleaner, u"probabile Robot aspirapolvere "),
    Host(u"MAC MINI", kTypeMacMini, u"Apple Mac Mini ", kOsMacos),
    Host(u"MAC-MINI", kTypeMacMini, u"Apple Mac Mini ", kOsMacos),
    With(Host(u"TV", kTypeTv, u"Televisore smart "), Cond::kNotAmazonFireTv),
    Host(u"APPLE TV", kTypeAppleTv, u"Box Apple TV", kOsIos),
    Host(u"REPEATER", kTypeRangeExtender, u"repeater "),
    Host(u"WEBOS", kTypeTv, u"Televisore smart LG ", kOsWebOs),
    Host(u"PURIFIER", kTypeAirPurifier, u"Purificatore aria "),
    Host(u"RMPRO", kTypeInfrared, u"Interfaccia infrarossi "),
    Gated(Host(u"GATEWAY", kTypeSmartHomeGateway, u"Gateway "), Gate::kTypeNot20),
    Host(u"DCS-", kTypeIpCamera, u"IP-CAM D-Link "),
    Host(u"EZVIZ", kTypeIpCamera, u"IP-CAM Ezviz "),
    Host(u"CAM-", kTypeWebcam, u"probabile IP-CAM ", kOsLinux),
    Host(u"PRESA", kTypeSmartPlug, u"Presa smart "),
    Host(u"ROUTER", kTypeAccessPoint, u"Router/Accesspoint ", kOsLinux),
    Host(u"LUCE", kTypeLamp, u"Lampada "),
    Host(u"LAMPADA", kTypeLamp, u"Lampada "),
    Host(u"SONOFF-MINI", kTypeSonoffMini, u"interruttore SONOff mini "),
    Host(u"BULB", kTypeLamp, u"Lampadina Smart "),
    Host(u"SWITCHBOT-HUBMINI", kTypeSmartHomeHub, u"HUB Zigbee "),
    With(Host(u"SWITCHBOT-COLOR", kTypeLamp, u"Lampadina Smart "), Cond::kElse),
    With(Host(u"SWITCHBOT", kTypeButtonPusher, u"Automatismo elettromeccanico "), Cond::kElse),
    With(Gated(Host(u"COLOR", kTypeLedLighting, u"Possibile dispositivo illuminazione "),
               Gate::kTypeLe1),
         Cond::kElse),
    Marked(Host(u"BMS", kTypeEmbeddedLinux, nullptr, kOsArduino), Special::kBms),
    Host(u"RLXLINUX", kTypeSmartHomeGateway, u"Gateway Aqara "),
    Marked(Host(u"ANDROID", kTypeNone, nullptr, kOsAndroid), Special::kAndroid),
};
static_assert(std::size(kHostRules) == 57);

constexpr HostRule kSamsungWatchRule{{u"WATCH"}, nullptr, VendorWord::kSamsung, Cond::kNone,
                                     Gate::kTypeLe20,
                                     kTypeSmartwatch, u"Smartwatch Samsung ", kOsWearOs, false,
                                     Special::kNone};

// Phone, watch and Apple words, after the Samsung phone codes.
constexpr HostRule kPhoneWords[] = {
    Host(u"_A3690", kTypeNone, u"tablet Lenovo "),
    Host(u"VIVO-", kTypeNone, u"smartphone VIVO", kOsAndroid),
    Gated(Host(u"GEARS3", kTypeSmartwatch, u"Smartwatch Samsung ", kOsTizen), Gate::kTypeLe20),
    kSamsungWatchRule,
    Host(u"PIXEL", kTypeNone, u"smartphone Google", kOsAndroid),
    Host(u"ONEPLUS", kTypeNone, u"smartphone OnePlus ", kOsAndroid),
    Host(u"IPHONE", kTypeNone, u"smartphone Apple", kOsIos),
    Gated(Host(u"IMAC", kTypeImac, u"Apple iMac ", kOsMacos), Gate::kTypeLe20),
    Gated(Host(u"MACMINI", kTypeMacMini, u"Apple Macmini ", kOsMacos), Gate::kTypeLe20),
    Host(u"MAC MINI", kTypeMacMini, u"Apple Mac Mini ", kOsMacos),
    Host(u"SHELLY", kTypeShelly, u"Dispositivo Shelly "),
    Host(u"SHELLYPLUS", kTypeShellyPlus, u"Dispositivo Shelly PLUS "),
    Host(u"MONGOOSE", kTypeSmartPlug, u"[presa intelligentre] "),
};
static_assert(std::size(kPhoneWords) == 13);

// ---- Vendor-and-host pairs ----------------------------------------------------------------------

struct PairRule {
  std::array<const char16_t*, 2> vendor;  // the vendor contains one of them (null: unused)
  const char16_t* host;
  int32_t type;
  const char16_t* phrase;
};

constexpr PairRule kPairRules[] = {
    {{u"HON HAI"}, u"BROTHER", kTypePrinter, u"Stampante Brother "},
    {{u"TENDA"}, u"IPC", kTypeWebcam, u"IP-CAM Tenda "},
    {{u"SHENZHEN", u"NETIS TECHNOLOGY"}, u"ANDROID", kTypeTablet, u"Probabile tablet/smartphone cinese "},
    {{u"GOOGLE"}, u"MINI", kTypeHomeMini, u"assistente Google Mini "},
    {{u"XIAOMI"}, u"CAMERA", kTypeIpCamera, u"IP-CAM Xiaomi "},
    {{u"XIAOMI"}, u"ROBOT", kTypeRobotCleaner, u"Robot aspirapolvere Xiaomi "},
    {{u"XIAOMI"}, u"GATEWAY", kTypeSmartHomeGateway, u"Gateway Xiaomi "},
};
static_assert(std::size(kPairRules) == 7);

// Upper-cased vendor.
bool PairVendorMatches(TextView vendor, const PairRule& pair) {
  for (const char16_t* w : pair.vendor)
    if (w && Contains(vendor, w)) return true;
  return false;
}

// ---- Brand model lists --------------------------------------------------------------------------

struct ModelList {
  const char16_t* list;  // "|"-separated, longer codes before their prefixes
  bool appendModel;      // the phrase is followed by the model found and a blank
  int32_t type;
  const char16_t* phrase;
  int32_t os;  // 0: not set
};

constexpr ModelList kSonoffLists[] = {
    {u"GK-200MP2-B|CAM-PAN-TILT|CAM PAN-TILT|CAM-SLIM|CAM SLIM|S-CAM", true, kTypeIpCamera,
     u"IP-CAM Sonoff ", kOsNone},
    {u"S61STPF|S61STPB|S60TPF|S60TPG|S41STPB|S40-LITE|S40LITE|S31-LITE|S31LITE|S61|S60|S55|S41|S40|"
     u"S31|S26|S20|WS01",
     true, kTypeSmartPlug, u"Presa smart Sonoff ", kOsNone},
    {u"L3-PRO|L3PRO|L3-|L2-|L1-", true, kTypeLedLighting, u"Striscia LED Sonoff ", kOsNone},
    {u"B05-BL|B05|B02-BL|B02", true, kTypeLamp, u"Lampadina smart Sonoff ", kOsNone},
    {u"ZBBRIDGE-U|ZBBRIDGE-P|ZBBRIDGE|RFBRIDGE|RF BRIDGE|IHOST", true, kTypeSmartHomeHub,
     u"HUB domotico Sonoff ", kOsLinux},
    {u"NSPANEL-PRO|NSPANEL PRO|NSPANEL", true, kTypeSmartHomePanel, u"Pannello domotico Sonoff ",
     kOsNone},
    {u"IFAN04|IFAN03|IFAN02", true, kTypeSmartSwitch, u"Controller ventilatore Sonoff ", kOsNone},
    {u"SWV", false, kTypeSmartSwitch, u"Valvola irrigazione smart Sonoff SWV ", kOsNone},
    {u"4CHPROR3|4CH-PRO-R3|4CHR3|DUALR3|DUALR2|BASICR4|BASICR3|BASICR2|MINI-RBS|MINIR4M|MINIR4|"
     u"MINIR3|MINIR2|MINI-D|POW-ELITE|POW ELITE|POW-ORIGIN|POW ORIGIN|POWR3|POWR2|TH-ELITE|"
     u"TH ELITE|TH-ORIGIN|TH ORIGIN|TH16|TH10|SPM-MAIN|SPM-4RELAY|SPM|ZBM5|M5-|TX-ULTIMATE|"
     u"TX ULTIMATE|TX-|T6-|T5-",
     true, kTypeSmartSwitch, u"Interruttore/Relè smart Sonoff ", kOsNone},
};
static_assert(std::size(kSonoffLists) == 9);

constexpr ModelList kTpLinkLists[] = {
    {u"C675D|C645D|C615G|C615F|C575D|C545D|C530WS|C520WS|C510W|C500W|C500|C465|C460|C425|C420S|"
     u"C420|C410|C401|C400|C325WB|C320WS|C310|C260|C250|C246D|C245D|C236|C232|C230|C225|C222|C220|"
     u"C21A|C216|C212|C211|C210|C206|C202|C201|C200C|C200|C125|C120|C113|C111|C110|C100|C630|C660|"
     u"TC47|TC44|TC43|TC41|TC40|TC73|TC72|TC71|TC70|TC65|TC60",
     true, kTypeTapoCamera, u"IP-CAM Tapo ", kOsNone},
    {u"P316M|P304M|P306|P300", true, kTypePowerStrip, u"Multipresa smart Tapo ", kOsNone},
    {u"P125M|P110M|P105A|P100M|P410M|P125|P115|P110|P105|P100|TP15|TP10", true, kTypeSmartPlug,
     u"Presa smart Tapo ", kOsNone},
    {u"S200B|S220|S210|S515|S505|S500", true, kTypeSmartSwitch, u"Interruttore domotico Tapo ",
     kOsNone},
    {u"L930|L920|L900", true, kTypeLedLighting, u"Striscia LED Tapo ", kOsNone},
    {u"L630|L610", true, kTypeSpotlight, u"Faretto smart Tapo ", kOsNone},
    {u"L535|L530|L520|L510", true, kTypeLamp, u"Lampadina smart Tapo ", kOsNone},
    {u"H500|H200|H100", true, kTypeSmartHomeHub, u"HUB smart Tapo ", kOsNone},
    {u"T315|T310|T300|T110|T100", true, kTypeSensor, u"Sensore smart Tapo ", kOsNone},
    {u"D235|D230|D225|D210|D130", true, kTypeDoorbell, u"Campanello smart Tapo ", kOsNone},
    {u"RV30C|RV30|RV20|RV10", true, kTypeRobotCleaner, u"Robot aspirapolvere Tapo ", kOsLinux},
    {u"KE100", false, kTypeThermostat, u"Termostato smart Tapo KE100 ", kOsNone},
    {u"RE900XD|RE815XE|RE800BE|RE715X|RE705X|RE700X|RE655BE|RE650|RE605X|RE600X|RE590T|RE580D|"
     u"RE550|RE505X|RE500XD|RE500X|RE500|RE455|RE450|RE405BE|RE380D|RE365|RE360|RE355|RE350|RE330|"
     u"RE315|RE305|RE300|RE235BE|RE230|RE225BE|RE220BE|RE220|RE210|RE205|RE200|RE190",
     true, kTypeRangeExtender, u"Range extender TP-Link ", kOsLinux},
    {u"DECO", false, kTypeAccessPoint, u"Sistema Mesh TP-Link Deco ", kOsLinux},
    {u"ARCHER", false, kTypeAccessPoint, u"Router/Access point TP-Link Archer ", kOsLinux},
    {u"EAP", false, kTypeAccessPoint, u"Access point TP-Link Omada ", kOsLinux},
    {u"TL-WPA|TL-PA", false, kTypeRangeExtender, u"Adattatore Powerline TP-Link ",
     kOsLinux},  // "TL-WPA", else "TL-PA"
};
static_assert(std::size(kTpLinkLists) == 17);

// ---- Samsung phone codes ------------------------------------------------------------------------

constexpr const char16_t* kS2018 = u"Samsung smartphone 2018 ";
constexpr const char16_t* kS2019 = u"Samsung smartphone 2019 ";
constexpr const char16_t* kS2020 = u"Samsung smartphone 2020 ";
constexpr const char16_t* kS2021 = u"Samsung smartphone 2021 ";
constexpr const char16_t* kS2022 = u"Samsung smartphone 2022 ";
constexpr const char16_t* kS2023 = u"Samsung smartphone 2023 ";
constexpr const char16_t* kS2024 = u"Samsung smartphone 2024 ";
constexpr const char16_t* kS2025 = u"Samsung smartphone 2025 ";
constexpr const char16_t* kS2026 = u"Samsung smartphone 2026 ";

struct PhoneCode {
  const char16_t* prefix;
  const char16_t* phrase;
};

// Test order: the S line, then the A codes in ascending order.
constexpr PhoneCode kSamsungPhones[] = {
    {u"S9-", kS2018},   {u"S10-", kS2019},  {u"S20-", kS2020},  {u"S21-", kS2021},
    {u"S22-", kS2022},  {u"S23-", kS2023},  {u"S24-", kS2024},  {u"S25-", kS2025},
    {u"S26-", kS2026},  {u"A01-", kS2019},  {u"A02-", kS2021},  {u"A02S-", kS2020},
    {u"A03-", kS2021},  {u"A03S-", kS2021}, {u"A04-", kS2022},  {u"A05-", kS2023},
    {u"A05S-", kS2023}, {u"A06-", kS2024},  {u"A07-", kS2025},  {u"A10-", kS2019},
    {u"A10S-", kS2019}, {u"A11-", kS2020},  {u"A12-", kS2020},  {u"A13-", kS2022},
    {u"A14-", kS2023},  {u"A15-", kS2023},  {u"A16-", kS2024},  {u"A17-", kS2025},
    {u"A20-", kS2019},  {u"A20S-", kS2019}, {u"A21-", kS2020},  {u"A21S-", kS2020},
    {u"A22-", kS2021},  {u"A23-", kS2022},  {u"A24-", kS2023},  {u"A25-", kS2023},
    {u"A26-", kS2025},  {u"A30-", kS2019},  {u"A30S-", kS2019}, {u"A31-", kS2020},
    {u"A32-", kS2021},  {u"A33-", kS2022},  {u"A34-", kS2023},  {u"A35-", kS2024},
    {u"A36-", kS2025},  {u"A37-", kS2026},  {u"A40-", kS2019},  {u"A41-", kS2020},
    {u"A42-", kS2020},  {u"A50-", kS2019},  {u"A50S-", kS2019}, {u"A51-", kS2019},
    {u"A52-", kS2021},  {u"A52S-", kS2021}, {u"A53-", kS2022},  {u"A54-", kS2023},
    {u"A55-", kS2024},  {u"A56-", kS2025},  {u"A57-", kS2026},  {u"A60-", kS2019},
    {u"A70-", kS2019},  {u"A70S-", kS2019}, {u"A71-", kS2020},  {u"A72-", kS2021},
    {u"A73-", kS2022},  {u"A80-", kS2019},  {u"A90-", kS2019},
};
static_assert(std::size(kSamsungPhones) == 67);

// ---- PC and distribution words ------------------------------------------------------------------

constexpr const char16_t* kPcWords[] = {u"DESKTOP-", u"COMPUTER", u"PORTATILE",
                                                  u"LAPTOP"};
static_assert(std::size(kPcWords) == 4);

struct DistroWord {
  const char16_t* word;  // contained anywhere in the host names; null: wholeWord decides
  int32_t os;
  bool (*wholeWord)(TextView) = nullptr;
};

constexpr DistroWord kDistroWords[] = {
    {u"UBUNTU", kOsUbuntu},
    {u"FEDORA", kOsFedora},
    {u"DEBIAN", kOsDebian},
    {u"MINT", kOsMint},
    {nullptr, kOsArch, HasArchLinuxWord},
};
static_assert(std::size(kDistroWords) == 5);

// ---- The rule engine ----------------------------------------------------------------------------

// One update's view of the slot and the outputs the rules write.
struct Run {
  const HostRuleInput& in;
  HostRuleOutput& out;
  DeviceTable& d;
  int32_t s;
  Text vendor;  // upper-cased

  const Text& hosts() const { return in.hostWords; }
  bool HostHas(TextView word) const { return Contains(in.hostWords, word); }
  bool VendorIs(VendorWord word) const { return HasVendorWords(vendor, word); }
  int32_t& Type() const { return d.DeviceType[s]; }
  void SetOs(int32_t os) const { *out.ruleOs = os; }
  void Add(TextView phrase) const {
    Text& pending = PendingPhrases();
    pending = MergeUniqueList(pending, phrase);
  }
  void Remove(TextView phrase) const {
    d.DeviceDescription[s] = RemoveDashItem(d.DeviceDescription[s], phrase);
  }
  void Trust() const { TrustListAdd(DeviceKey(d.DeviceMac[s], d.DeviceHostNames[s])); }
  void AssignOsWhenNone(int32_t os) const {
    if (d.DeviceOsAssigned[s] == 0) d.DeviceOsAssigned[s] = os;
  }
};

bool KeywordMatch(const Run& r, const HostRule& rule) {
  bool any = false;
  for (const char16_t* w : rule.any) any = any || (w && r.HostHas(w));
  if (!any) return false;
  if (rule.without && r.HostHas(rule.without)) return false;
  return r.VendorIs(rule.vendor);
}

bool RuleMatches(const Run& r, const HostRule& rule) {
  switch (rule.special) {
    case Special::kEcho:
      return r.HostHas(u"AMAZON-ECHO") || r.HostHas(u"AMAZON ECHO") ||
             (r.HostHas(u"SPOTIFYCONNECT") && r.VendorIs(VendorWord::kAmazon));
    case Special::kXiaomi:
      return !XiaomiModelName(r.d.DeviceHostNames[r.s]).empty();
    default:
      break;
  }
  if (!KeywordMatch(r, rule)) return false;
  switch (rule.cond) {
    case Cond::kTypeBelow21: return r.Type() < 21;
    case Cond::kNotAmazonFireTv:
      return !r.VendorIs(VendorWord::kAmazon) ||
             !(r.HostHas(u"FIRETV") || r.HostHas(u"FIRE TV") || r.HostHas(u"AFT"));
    default: return true;
  }
}

bool GateHolds(const Run& r, Gate gate) {
  switch (gate) {
    case Gate::kAlways: return true;
    case Gate::kTypeLe20: return r.Type() <= 20;
    case Gate::kTypeLe1: return r.Type() <= 1;
    case Gate::kTypeNot20: return r.Type() != kTypeModem;
  }
  return false;
}

void ApplyRule(const Run& r, const HostRule& rule) {
  switch (rule.special) {
    case Special::kModem:
      SetNetworkDeviceOs(r.s);
      RemoveApplePhrases(r.s);
      break;
    case Special::kXiaomi:
      r.Add(u"Smartphone " + XiaomiModelName(r.d.DeviceHostNames[r.s]) + u" ");
      break;
    case Special::kRedmi: {
      const Text label = RedmiModelLabel(r.d.DeviceHostNames[r.s]);
      *r.out.rulePhrase += u"Smartphone Redmi ";
      if (!label.empty()) *r.out.rulePhrase += label + u" ";
      break;
    }
    case Special::kBms:
      r.Add(r.HostHas(u"JKBMS") ? u"Circuito controllo batteria "
                                : u"possibile Circuito controllo batteria ");
      break;
    case Special::kAndroid:
      if (r.Type() == kTypeAsusPcOrTablet) {
        r.Type() = kTypeProbableTablet;
        r.Add(u"Probabile tablet ");
      }
      if (r.VendorIs(VendorWord::kAsustek)) r.Add(u"tablet ASUS ");
      break;
    default:
      break;
  }
  if (GateHolds(r, rule.gate)) {
    if (rule.type) r.Type() = rule.type;
    if (rule.os) r.SetOs(rule.os);
  }
  if (rule.phrase) r.Add(rule.phrase);
  if (rule.trust) r.Trust();
}

template <std::size_t N>
void ApplyKeywordRules(const Run& r, const HostRule (&rules)[N]) {
  bool chainMatched = false;
  for (const HostRule& rule : rules) {
    if (rule.cond != Cond::kElse) chainMatched = false;
    else if (chainMatched) continue;
    if (!RuleMatches(r, rule)) continue;
    chainMatched = true;
    ApplyRule(r, rule);
  }
}

template <std::size_t N>
void ApplyModelLists(const Run& r, TextView text, const ModelList (&lists)[N]) {
  for (const ModelList& row : lists) {
    const Text m = FirstListMatch(text, row.list);
    if (m.empty()) continue;
    r.Type() = row.type;
    r.Add(row.appendModel ? row.phrase + m + u" " : Text(row.phrase));
    if (row.os) r.SetOs(row.os);
  }
}

void ApplyBrandRules(const Run& r) {
  if (r.VendorIs(VendorWord::kEspressif) || r.HostHas(u"SONOFF")) {
    r.AssignOsWhenNone(kOsMicrocontroller);
    ApplyModelLists(r, r.hosts(), kSonoffLists);
  }
  if (r.VendorIs(VendorWord::kTpLink)) {
    r.AssignOsWhenNone(kOsMicrocontroller);
    const Text text = r.hosts() + u" " + Upper(r.d.DeviceModel[r.s]) + u" " + Upper(r.in.model);
    ApplyModelLists(r, text, kTpLinkLists);
  }
}

void ApplyTuyaAndWifiWords(const Run& r) {
  const bool tuya = r.VendorIs(VendorWord::kTuya);
  if (tuya) {
    r.AssignOsWhenNone(kOsMicrocontroller);
    if (r.HostHas(u"SWITCHBOT")) {
      r.Type() = kTypeIpCamera;
      r.Add(u"IP-CAM Tuya ");
    }
  }
  if (!r.HostHas(u"WLAN")) return;
  Text& rule = r.d.DeviceRuleDescription[r.s];
  rule = JoinDescription(rule, u"[WIFI]", u" - ");
  if (tuya) {
    rule = JoinDescription(rule, u"apparecchio domotica [Smart Life]", u" - ");
    if (r.Type() <= 19) r.Type() = kTypeHomeAutomation;
    r.AssignOsWhenNone(kOsMicrocontroller);
  }
}

void ApplySamsungPhones(const Run& r) {
  for (const PhoneCode& code : kSamsungPhones) {
    if (!r.HostHas(code.prefix)) continue;
    r.Type() = kTypeSmartphone;
    r.SetOs(kOsAndroid);
    r.Add(code.phrase);
  }
}

void ApplyPcWords(const Run& r) {
  for (const char16_t* w : kPcWords) r.out.pcWordsFound = r.out.pcWordsFound || r.HostHas(w);
  Text vclass = Trim(r.in.vclass);
  if (vclass.empty()) vclass = Trim(r.d.DeviceDhcpClass[r.s]);
  if (!r.out.pcWordsFound && !StartsWith(Upper(vclass), u"MSFT")) return;
  const bool laptop = r.d.DeviceLaptopVendor[r.s] != 0;
  const bool desktop = r.d.DeviceDesktopVendor[r.s] != 0;
  const Text label = PcLabelForVendor(r.in.effectiveVendor, laptop, desktop);
  r.Type() = PcIconForVendor(r.in.effectiveVendor, laptop, desktop);
  if (label != u"Desktop/Laptop PC") {
    r.Remove(u"Desktop/Laptop PC");
    r.Remove(u"PC fisso/Desktop");
  }
  r.Add(label + u" ");
  r.SetOs(kOsWindows);
}

void ApplyDistroAndTabletWords(const Run& r) {
  for (const DistroWord& distro : kDistroWords) {
    if (distro.word ? !r.HostHas(distro.word) : !distro.wholeWord(r.hosts())) continue;
    if (r.Type() == kTypeNone) r.Type() = kTypePc;
    if (IsDesktopBoardVendor(r.in.effectiveVendor)) r.Type() = kTypeDesktop;
    if (r.d.DeviceDescriptionShown[r.s].empty())
      r.Add(DesktopLabelForVendor(r.in.effectiveVendor) + u" ");
    r.SetOs(distro.os);
  }
  if (r.HostHas(u"-TAB-")) {
    r.Type() = kTypeTablet;
    if (r.d.DeviceDescriptionShown[r.s].empty()) r.Add(u"Tablet ");
    r.SetOs(kOsAndroid);
  }
}

// A Fire OS guess is kept only for Amazon vendors; elsewhere it becomes Android or generic.
void CorrectFireOs(const Run& r) {
  if (r.VendorIs(VendorWord::kAmazon)) return;
  r.Remove(u"FireTv Amazon");
  r.d.DeviceDescriptionShown[r.s] = StripCategoryWords(r.d.DeviceDescription[r.s]);
  if (r.Type() == kTypeFireTv) r.Type() = r.HostHas(u"TV") ? kTypeTv : kTypeMultiProductBrand;
  const int32_t replacement = r.HostHas(u"ANDROID") ? kOsAndroid : kOsAndroidLinux;
  for (int32_t* os : {r.out.ruleOs, &r.d.DeviceOsAssigned[r.s], &r.d.DeviceOsScan[r.s],
                      r.out.probedOs})
    if (*os == kOsFireOs) *os = replacement;
}

}  // namespace

void AppendHostProductSites(std::vector<VendorRuleSite>& sites) {
  for (std::size_t i = 0; i < std::size(kPairRules); ++i) {
    const PairRule& pair = kPairRules[i];
    sites.push_back({"pair rule " + std::to_string(i + 1) + " " + TextToUtf8(pair.vendor[0]) +
                         " + host " + TextToUtf8(pair.host) + ": " + TextToUtf8(Trim(pair.phrase)),
                     [&pair](TextView, TextView vendor) {
                       return PairVendorMatches(Upper(vendor), pair);
                     }});
  }
}

void ApplyHostProductRules(const HostRuleInput& in, HostRuleOutput& out) {
  if (in.slot < 0 || in.slot >= MaxDevices || !out.ruleOs || !out.probedOs || !out.rulePhrase)
    return;
  const Run r{in, out, Devices(), in.slot, Upper(in.effectiveVendor)};

  ApplyKeywordRules(r, kHostRules);
  for (const PairRule& pair : kPairRules) {
    if (!PairVendorMatches(r.vendor, pair) || !r.HostHas(pair.host)) continue;
    r.Type() = pair.type;
    r.Add(pair.phrase);
  }
  ApplyBrandRules(r);
  ApplyTuyaAndWifiWords(r);
  ApplySamsungPhones(r);
  ApplyKeywordRules(r, kPhoneWords);
  ApplyPcWords(r);
  ApplyDistroAndTabletWords(r);
  CorrectFireOs(r);
}

}  // namespace tarvolis
