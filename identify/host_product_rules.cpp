#include "identify/host_product_rules.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>

#include "base/text_keys.h"
#include "core/device_keys.h"
#include "core/device_table.h"
#include "core/user_lists.h"
#include "identify/model_rules.h"
#include "identify/phrases.h"
#include "identify/register_device.h"
#include "identify/vendor_tables.h"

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
  const char16_t* vendor;              // the vendor contains this (null: any vendor)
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
  return {{word}, nullptr, nullptr, Cond::kNone, Gate::kAlways, type, phrase, os, false,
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
                               u"AMAZON", Cond::kNone, Gate::kAlways, 41, u"FireTv Amazon ", 13,
                               true, Special::kNone};
constexpr HostRule kWasherRule{{u"WASHER"}, u"DISHWASHER", nullptr, Cond::kNone, Gate::kAlways, 42,
                               u"Lavatrice smart ", 0, false, Special::kNone};

// Host keyword rules in their order; each row is tested on its own unless chained with kElse.
constexpr HostRule kHostRules[] = {
    Marked(Host(u"MODEM", 20, u"Modem/Router ", 6), Special::kModem),
    Host(u"RK3308", 9, u"CPU dedicata alla robotica "),
    Host(u"LAVATRICE", 42, u"Lavatrice "),
    Host(u"FRIGORIFERO", 43, u"Frigorifero "),
    Host(u"LAVASTOVIGLIE", 40, u"Lavastoviglie "),
    Host(u"CONDIZIONATORE", 44, u"Condizionatore "),
    Host(u"SWEEPER", 24, u"Aspirapolvere Robot ", 6),
    Host(u"VACUUM", 24, u"Aspirapolvere Robot ", 6),
    Host(u"BATOCERA", 79, u"Retrogaming Console ", 6),
    Host(u"EPSON", 78, u"Stampante di rete Epson ", 6),
    Host(u"CANON", 78, u"Stampante di rete Canon ", 6),
    Host(u"SLZB-06", 68, u"HUB Zigbee SLZB-06 ETH/WIFI ", 6),
    With(Host(u"SLZB-", 68, u"Probabile HUB ETH/WIFI Zigbee ", 6), Cond::kElse),
    kWasherRule,
    Host(u"DISHWASHER", 40, u"Lavastoviglie "),
    Host(u"DRYER", 42, u"Asciugatrice smart "),
    Host(u"PLUG", 58, u"Presa domotica "),
    kFireTvRule,
    With(Marked(Host(nullptr, 21, u"Amazon Echo / Alexa "), Special::kEcho), Cond::kElse),
    Trusted(Host(u"CHROMECAST", 25, u"Google Chromecast ")),
    Host(u"CHROMEBOOK", 38, u"Google Chromebook ", 4),
    With(Host(u"CHROME", 38, u"Google Chromebook ", 4), Cond::kTypeBelow21),
    With(Host(u"VIVO-", 22, u"Vivo smartphone ", 1), Cond::kTypeBelow21),
    With(Host(u"HUAWEI-P", 22, u"Huawei smartphone serie P. ", 1), Cond::kTypeBelow21),
    Host(u"NINTENDO", 76, u"Console Nintendo ", 2),
    Host(u"A0001", 22, u"probabile smartphone OnePlus 1 ", 1),
    Host(u"T20S", 29, u"Possibile tablet Doogee ", 1),
    Host(u"GOOGLE-HUB", 63, u"Google Home HUB ", 1),
    Host(u"INTERCOM", 82, u"Dispositivo di comunicazione audio "),
    Marked(Host(nullptr, 22, nullptr, 1), Special::kXiaomi),
    With(Marked(Host(u"REDMI", 22, nullptr, 1), Special::kRedmi), Cond::kElse),
    Host(u"ROBOT", 24, u"probabile Robot aspirapolvere "),
    Host(u"MAC MINI", 37, u"Apple Mac Mini ", 7),
    Host(u"MAC-MINI", 37, u"Apple Mac Mini ", 7),
    With(Host(u"TV", 28, u"Televisore smart "), Cond::kNotAmazonFireTv),
    Host(u"APPLE TV", 84, u"Box Apple TV", 5),
    Host(u"REPEATER", 50, u"repeater "),
    Host(u"WEBOS", 28, u"Televisore smart LG ", 8),
    Host(u"PURIFIER", 54, u"Purificatore aria "),
    Host(u"RMPRO", 53, u"Interfaccia infrarossi "),
    Gated(Host(u"GATEWAY", 56, u"Gateway "), Gate::kTypeNot20),
    Host(u"DCS-", 30, u"IP-CAM D-Link "),
    Host(u"EZVIZ", 30, u"IP-CAM Ezviz "),
    Host(u"CAM-", 65, u"probabile IP-CAM ", 6),
    Host(u"PRESA", 58, u"Presa smart "),
    Host(u"ROUTER", 70, u"Router/Accesspoint ", 6),
    Host(u"LUCE", 64, u"Lampada "),
    Host(u"LAMPADA", 64, u"Lampada "),
    Host(u"SONOFF-MINI", 85, u"interruttore SONOff mini "),
    Host(u"BULB", 64, u"Lampadina Smart "),
    Host(u"SWITCHBOT-HUBMINI", 86, u"HUB Zigbee "),
    With(Host(u"SWITCHBOT-COLOR", 64, u"Lampadina Smart "), Cond::kElse),
    With(Host(u"SWITCHBOT", 83, u"Automatismo elettromeccanico "), Cond::kElse),
    With(Gated(Host(u"COLOR", 80, u"Possibile dispositivo illuminazione "), Gate::kTypeLe1),
         Cond::kElse),
    Marked(Host(u"BMS", 9, nullptr, 25), Special::kBms),
    Host(u"RLXLINUX", 56, u"Gateway Aqara "),
    Marked(Host(u"ANDROID", 0, nullptr, 1), Special::kAndroid),
};
static_assert(std::size(kHostRules) == 57);

constexpr HostRule kSamsungWatchRule{{u"WATCH"}, nullptr, u"SAMSUNG", Cond::kNone, Gate::kTypeLe20,
                                     39, u"Smartwatch Samsung ", 11, false, Special::kNone};

// Phone, watch and Apple words, after the Samsung phone codes.
constexpr HostRule kPhoneWords[] = {
    Host(u"_A3690", 0, u"tablet Lenovo "),
    Host(u"VIVO-", 0, u"smartphone VIVO", 1),
    Gated(Host(u"GEARS3", 39, u"Smartwatch Samsung ", 12), Gate::kTypeLe20),
    kSamsungWatchRule,
    Host(u"PIXEL", 0, u"smartphone Google", 1),
    Host(u"ONEPLUS", 0, u"smartphone OnePlus ", 1),
    Host(u"IPHONE", 0, u"smartphone Apple", 5),
    Gated(Host(u"IMAC", 52, u"Apple iMac ", 7), Gate::kTypeLe20),
    Gated(Host(u"MACMINI", 37, u"Apple Macmini ", 7), Gate::kTypeLe20),
    Host(u"MAC MINI", 37, u"Apple Mac Mini ", 7),
    Host(u"SHELLY", 49, u"Dispositivo Shelly "),
    Host(u"SHELLYPLUS", 71, u"Dispositivo Shelly PLUS "),
    Host(u"MONGOOSE", 58, u"[presa intelligentre] "),
};
static_assert(std::size(kPhoneWords) == 13);

// ---- Vendor-and-host pairs ----------------------------------------------------------------------

struct PairRule {
  const char16_t* vendor;
  const char16_t* host;
  int32_t type;
  const char16_t* phrase;
};

constexpr PairRule kPairRules[] = {
    {u"HON HAI", u"BROTHER", 34, u"Stampante Brother "},
    {u"TENDA", u"IPC", 65, u"IP-CAM Tenda "},
    {u"SHENZHEN", u"ANDROID", 29, u"Probabile tablet/smartphone cinese "},
    {u"GOOGLE", u"MINI", 62, u"assistente Google Mini "},
    {u"XIAOMI", u"CAMERA", 30, u"IP-CAM Xiaomi "},
    {u"XIAOMI", u"ROBOT", 24, u"Robot aspirapolvere Xiaomi "},
    {u"XIAOMI", u"GATEWAY", 56, u"Gateway Xiaomi "},
};
static_assert(std::size(kPairRules) == 7);

// ---- Brand model lists --------------------------------------------------------------------------

struct ModelList {
  const char16_t* list;  // "|"-separated, longer codes before their prefixes
  bool appendModel;      // the phrase is followed by the model found and a blank
  int32_t type;
  const char16_t* phrase;
  int32_t os;  // 0: not set
};

constexpr ModelList kSonoffLists[] = {
    {u"GK-200MP2-B|CAM-PAN-TILT|CAM PAN-TILT|CAM-SLIM|CAM SLIM|S-CAM", true, 30,
     u"IP-CAM Sonoff ", 0},
    {u"S61STPF|S61STPB|S60TPF|S60TPG|S41STPB|S40-LITE|S40LITE|S31-LITE|S31LITE|S61|S60|S55|S41|S40|"
     u"S31|S26|S20|WS01",
     true, 58, u"Presa smart Sonoff ", 0},
    {u"L3-PRO|L3PRO|L3-|L2-|L1-", true, 80, u"Striscia LED Sonoff ", 0},
    {u"B05-BL|B05|B02-BL|B02", true, 64, u"Lampadina smart Sonoff ", 0},
    {u"ZBBRIDGE-U|ZBBRIDGE-P|ZBBRIDGE|RFBRIDGE|RF BRIDGE|IHOST", true, 86,
     u"HUB domotico Sonoff ", 6},
    {u"NSPANEL-PRO|NSPANEL PRO|NSPANEL", true, 81, u"Pannello domotico Sonoff ", 0},
    {u"IFAN04|IFAN03|IFAN02", true, 55, u"Controller ventilatore Sonoff ", 0},
    {u"SWV", false, 55, u"Valvola irrigazione smart Sonoff SWV ", 0},
    {u"4CHPROR3|4CH-PRO-R3|4CHR3|DUALR3|DUALR2|BASICR4|BASICR3|BASICR2|MINI-RBS|MINIR4M|MINIR4|"
     u"MINIR3|MINIR2|MINI-D|POW-ELITE|POW ELITE|POW-ORIGIN|POW ORIGIN|POWR3|POWR2|TH-ELITE|"
     u"TH ELITE|TH-ORIGIN|TH ORIGIN|TH16|TH10|SPM-MAIN|SPM-4RELAY|SPM|ZBM5|M5-|TX-ULTIMATE|"
     u"TX ULTIMATE|TX-|T6-|T5-",
     true, 55, u"Interruttore/Relè smart Sonoff ", 0},
};
static_assert(std::size(kSonoffLists) == 9);

constexpr ModelList kTpLinkLists[] = {
    {u"C675D|C645D|C615G|C615F|C575D|C545D|C530WS|C520WS|C510W|C500W|C500|C465|C460|C425|C420S|"
     u"C420|C410|C401|C400|C325WB|C320WS|C310|C260|C250|C246D|C245D|C236|C232|C230|C225|C222|C220|"
     u"C21A|C216|C212|C211|C210|C206|C202|C201|C200C|C200|C125|C120|C113|C111|C110|C100|C630|C660|"
     u"TC47|TC44|TC43|TC41|TC40|TC73|TC72|TC71|TC70|TC65|TC60",
     true, 87, u"IP-CAM Tapo ", 0},
    {u"P316M|P304M|P306|P300", true, 88, u"Multipresa smart Tapo ", 0},
    {u"P125M|P110M|P105A|P100M|P410M|P125|P115|P110|P105|P100|TP15|TP10", true, 58,
     u"Presa smart Tapo ", 0},
    {u"S200B|S220|S210|S515|S505|S500", true, 55, u"Interruttore domotico Tapo ", 0},
    {u"L930|L920|L900", true, 80, u"Striscia LED Tapo ", 0},
    {u"L630|L610", true, 73, u"Faretto smart Tapo ", 0},
    {u"L535|L530|L520|L510", true, 64, u"Lampadina smart Tapo ", 0},
    {u"H500|H200|H100", true, 86, u"HUB smart Tapo ", 0},
    {u"T315|T310|T300|T110|T100", true, 60, u"Sensore smart Tapo ", 0},
    {u"D235|D230|D225|D210|D130", true, 82, u"Campanello smart Tapo ", 0},
    {u"RV30C|RV30|RV20|RV10", true, 24, u"Robot aspirapolvere Tapo ", 6},
    {u"KE100", false, 67, u"Termostato smart Tapo KE100 ", 0},
    {u"RE900XD|RE815XE|RE800BE|RE715X|RE705X|RE700X|RE655BE|RE650|RE605X|RE600X|RE590T|RE580D|"
     u"RE550|RE505X|RE500XD|RE500X|RE500|RE455|RE450|RE405BE|RE380D|RE365|RE360|RE355|RE350|RE330|"
     u"RE315|RE305|RE300|RE235BE|RE230|RE225BE|RE220BE|RE220|RE210|RE205|RE200|RE190",
     true, 50, u"Range extender TP-Link ", 6},
    {u"DECO", false, 70, u"Sistema Mesh TP-Link Deco ", 6},
    {u"ARCHER", false, 70, u"Router/Access point TP-Link Archer ", 6},
    {u"EAP", false, 70, u"Access point TP-Link Omada ", 6},
    {u"TL-WPA|TL-PA", false, 50, u"Adattatore Powerline TP-Link ", 6},  // "TL-WPA", else "TL-PA"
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
    {u"UBUNTU", 21}, {u"FEDORA", 23}, {u"DEBIAN", 19}, {u"MINT", 22}, {nullptr, 20, HasArchLinuxWord},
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
  bool VendorHas(TextView word) const { return Contains(vendor, word); }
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
  return !rule.vendor || r.VendorHas(rule.vendor);
}

bool RuleMatches(const Run& r, const HostRule& rule) {
  switch (rule.special) {
    case Special::kEcho:
      return r.HostHas(u"AMAZON-ECHO") || r.HostHas(u"AMAZON ECHO") ||
             (r.HostHas(u"SPOTIFYCONNECT") && r.VendorHas(u"AMAZON"));
    case Special::kXiaomi:
      return !XiaomiModelName(r.d.DeviceHostNames[r.s]).empty();
    default:
      break;
  }
  if (!KeywordMatch(r, rule)) return false;
  switch (rule.cond) {
    case Cond::kTypeBelow21: return r.Type() < 21;
    case Cond::kNotAmazonFireTv:
      return !r.VendorHas(u"AMAZON") ||
             !(r.HostHas(u"FIRETV") || r.HostHas(u"FIRE TV") || r.HostHas(u"AFT"));
    default: return true;
  }
}

bool GateHolds(const Run& r, Gate gate) {
  switch (gate) {
    case Gate::kAlways: return true;
    case Gate::kTypeLe20: return r.Type() <= 20;
    case Gate::kTypeLe1: return r.Type() <= 1;
    case Gate::kTypeNot20: return r.Type() != 20;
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
      if (r.Type() == 8) {
        r.Type() = 89;
        r.Add(u"Probabile tablet ");
      }
      if (r.VendorHas(u"ASUSTEK")) r.Add(u"tablet ASUS ");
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
  if (r.VendorHas(u"EXPRESSIF") || r.VendorHas(u"ESPRESSIF") || r.HostHas(u"SONOFF")) {
    r.AssignOsWhenNone(3);
    ApplyModelLists(r, r.hosts(), kSonoffLists);
  }
  if (r.VendorHas(u"TP-LINK")) {
    r.AssignOsWhenNone(3);
    const Text text = r.hosts() + u" " + Upper(r.d.DeviceModel[r.s]) + u" " + Upper(r.in.model);
    ApplyModelLists(r, text, kTpLinkLists);
  }
}

void ApplyTuyaAndWifiWords(const Run& r) {
  const bool tuya = r.VendorHas(u"TUYA");
  if (tuya) {
    r.AssignOsWhenNone(3);
    if (r.HostHas(u"SWITCHBOT")) {
      r.Type() = 30;
      r.Add(u"IP-CAM Tuya ");
    }
  }
  if (!r.HostHas(u"WLAN")) return;
  Text& rule = r.d.DeviceRuleDescription[r.s];
  rule = JoinDescription(rule, u"[WIFI]", u" - ");
  if (tuya) {
    rule = JoinDescription(rule, u"apparecchio domotica [Smart Life]", u" - ");
    if (r.Type() <= 19) r.Type() = 10;
    r.AssignOsWhenNone(3);
  }
}

void ApplySamsungPhones(const Run& r) {
  for (const PhoneCode& code : kSamsungPhones) {
    if (!r.HostHas(code.prefix)) continue;
    r.Type() = 22;
    r.SetOs(1);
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
  r.SetOs(9);
}

void ApplyDistroAndTabletWords(const Run& r) {
  for (const DistroWord& distro : kDistroWords) {
    if (distro.word ? !r.HostHas(distro.word) : !distro.wholeWord(r.hosts())) continue;
    if (r.Type() == 0) r.Type() = 4;
    if (IsDesktopBoardVendor(r.in.effectiveVendor)) r.Type() = 36;
    if (r.d.DeviceDescriptionShown[r.s].empty())
      r.Add(DesktopLabelForVendor(r.in.effectiveVendor) + u" ");
    r.SetOs(distro.os);
  }
  if (r.HostHas(u"-TAB-")) {
    r.Type() = 29;
    if (r.d.DeviceDescriptionShown[r.s].empty()) r.Add(u"Tablet ");
    r.SetOs(1);
  }
}

// A Fire OS guess is kept only for Amazon vendors; elsewhere it becomes Android or generic.
void CorrectFireOs(const Run& r) {
  if (r.VendorHas(u"AMAZON")) return;
  r.Remove(u"FireTv Amazon");
  r.d.DeviceDescriptionShown[r.s] = StripCategoryWords(r.d.DeviceDescription[r.s]);
  if (r.Type() == 41) r.Type() = r.HostHas(u"TV") ? 28 : 2;
  const int32_t replacement = r.HostHas(u"ANDROID") ? 1 : 2;
  for (int32_t* os : {r.out.ruleOs, &r.d.DeviceOsAssigned[r.s], &r.d.DeviceOsScan[r.s],
                      r.out.probedOs})
    if (*os == 13) *os = replacement;
}

}  // namespace

void ApplyHostProductRules(const HostRuleInput& in, HostRuleOutput& out) {
  if (in.slot < 0 || in.slot >= MaxDevices || !out.ruleOs || !out.probedOs || !out.rulePhrase)
    return;
  const Run r{in, out, Devices(), in.slot, Upper(in.effectiveVendor)};

  ApplyKeywordRules(r, kHostRules);
  for (const PairRule& pair : kPairRules) {
    if (!r.VendorHas(pair.vendor) || !r.HostHas(pair.host)) continue;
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
