#include "identify/observation_rules.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "base/text_keys.h"
#include "identify/device_types.h"
#include "identify/os_codes.h"
#include "identify/vendor_tables.h"
#include "identify/vendor_words.h"
#include "model/device_keys.h"
#include "model/user_lists.h"

namespace tarvolis {

namespace {

// ---- Hardware-address prefixes ------------------------------------------------------------------

struct PrefixRule {
  const char16_t* prefix;  // compared with the first 8 characters of the key, case-sensitive
  VendorWord vendor;       // the vendor must also pass this test
  const char16_t* phrase;
  int32_t type;  // 0: not set
  int32_t os;    // 0: not set
  bool clears;   // sets NoSpecificMatch = false
  bool trust;
};

constexpr PrefixRule kPrefixRules[] = {
    {u"F8:54:B8", VendorWord::kAmazon, u"Amazon Alexa II ", kTypeEcho, kOsFireOs, true, true},
    {u"C4:95:00", VendorWord::kAny, u"Amazon Alexa (OLD) ", kTypeEcho, kOsAndroid, true, true},
    {u"20:FE:00", VendorWord::kAmazon, u"Amazon Alexa III ", kTypeEcho, kOsFireOs, true, true},
    {u"52:54:00", VendorWord::kAny, u"Possibile macchina virtuale ", kTypeVirtualMachine, kOsNone, true,
     false},
    {u"70:B3:D5", VendorWord::kAny, u"Registratore di cassa RCH ", kTypeCashRegister, kOsLinux, true, false},
    {u"28:F3:66", VendorWord::kAny, u"IP-CAM sorveglianza ", kTypeIpCamera, kOsLinux, true, false},
    {u"08:C2:24", VendorWord::kAny, u"Possibile Firestick Amazon ", kTypeFireTv, kOsLinux, true, false},
    {u"10:BF:67", VendorWord::kAny, u"Possibile Firestick Amazon ", kTypeFireTv, kOsLinux, true, false},
    {u"18:4A:53", VendorWord::kAny, u"Mac Mini ", kTypeMacMini, kOsMacos, true, false},
    {u"F8:94:C2", VendorWord::kAny, u"Scheda WIFI integrata ", kTypeNone, kOsNone, false, false},
    {u"90:DE:80", VendorWord::kAny, u"Adattatore WIFI USB dualband ", kTypeNone, kOsNone, false, false},
    {u"9C:E0:63", VendorWord::kAny, u"Probabile smartwatch Samsung ", kTypeNone, kOsNone, false, false},
    {u"90:0F:0C", VendorWord::kAny, u"Chromebook (HP/Lenovo) ", kTypeLaptop, kOsChromeOs, true, false},
    {u"30:49:50", VendorWord::kAny, u"Lavapavimenti/Aspirapolvere Proscenic ", kTypeRobotCleaner, kOsNone,
     true, false},
    {u"60:D8:19", VendorWord::kAny, u"possibile laptop Acer (vecchio modello) ", kTypeLaptop, kOsNone, true,
     false},
    {u"DC:4F:22", VendorWord::kAny, u"Dispositivo domotico [eWelink] ", kTypeNone, kOsMicrocontroller, false,
     false},
    {u"C4:8E:8F", VendorWord::kAny, u"Stampante di rete (Brother) ", kTypePrinter, kOsLinux, true, true},
    {u"00:15:00", VendorWord::kAny, u"Vecchia scheda di RETE PCI-X ", kTypeDesktop, kOsNone, true, false},
    {u"FC:15:B4", VendorWord::kAny, u"Vecchio modulo WIFI HP ", kTypeLaptop, kOsNone, true, false},
    {u"50:B7:C3", VendorWord::kAny, u"vecchio modulo Wifi Samsung ", kTypeLaptop, kOsWindows, true, false},
    {u"EC:9A:0C", VendorWord::kAny, u"Adattatore USB/ethernet cinese", kTypeLaptop, kOsNone, true, false},
    {u"68:3A:48", VendorWord::kAny, u"Possibile elettrodomestico Samsung", kTypeDishwasher, kOsNone, true,
     false},
    {u"EC:2B:EB", VendorWord::kAmazon, u"FireTV Amazon ", kTypeFireTv, kOsFireOs, true, false},
    {u"0C:DC:91", VendorWord::kAmazon, u"FireTV Amazon ", kTypeFireTv, kOsFireOs, true, false},
    {u"04:A1:51", VendorWord::kAny, u"adattatore da Wifi a Ethernet ", kTypeRangeExtender, kOsNone, true,
     false},
    {u"E4:CE:8F", VendorWord::kAny, u"MacBook 2012  ", kTypeLaptop, kOsMacos, true, false},
};
static_assert(std::size(kPrefixRules) == 26);

// ---- Vendor keywords ----------------------------------------------------------------------------

enum class When {
  kAlways,
  kFallback,   // only while NoSpecificMatch holds
  kTypeLe20,   // RuleType <= 20 when the rule is reached
  kTypeLe19,
  kTypeZero,
  kOsUnset,    // only while OsUnset holds
};

enum class Hint { kNone, kLaptop, kDesktop };

// Rows whose effect the common loop cannot express; handled next to the loop.
enum class Special {
  kNone,
  kIntel,          // type only when RuleType <= 20, OS only when none, clears only with the type
  kReplacePhrase,  // the phrase replaces everything gathered so far
  kOsOnly,         // sets the OS and nothing else
};

struct VendorRule {
  std::array<const char16_t*, 3> any;      // the vendor contains one of them (null: unused)
  const char16_t* also;                    // and contains this too (null: no test)
  std::array<const char16_t*, 2> without;  // and contains none of them
  const char* unless;                      // id of an earlier rule that must not have matched
  When when;
  const char16_t* phrase;  // null: none
  int32_t type;            // 0: not set
  int32_t os;              // 0: not set
  Hint hint;
  bool trust;
  Special special;
  const char* id = nullptr;  // the name other rules' `unless` cite (null: none)
  VendorWord word = VendorWord::kAny;  // a named test in place of `any`
};

constexpr VendorRule Rule(const char16_t* word, const char16_t* phrase, int32_t type,
                          int32_t os = 0, Hint hint = Hint::kNone, bool trust = false) {
  return {{word, nullptr}, nullptr,       {}, nullptr, When::kAlways, phrase, type, os, hint,
          trust,           Special::kNone};
}

// A keyword that also stands in an unrelated company's name keeps that company out.
constexpr VendorRule Except(VendorRule r, const char16_t* company) {
  r.without[0] = company;
  return r;
}

constexpr VendorRule Named(VendorRule r, const char* id) {
  r.id = id;
  return r;
}

constexpr VendorRule Guarded(When when, const char16_t* word, const char16_t* phrase,
                             int32_t type) {
  VendorRule r = Rule(word, phrase, type);
  r.when = when;
  return r;
}

constexpr VendorRule Guarded(When when, VendorWord word, const char16_t* phrase, int32_t type) {
  VendorRule r = Guarded(when, nullptr, phrase, type);
  r.word = word;
  return r;
}

constexpr VendorRule kGoogleOsRule{{u"GOOGLE"}, nullptr, {}, "vivo", When::kOsUnset, nullptr,
                                   kTypeNone, kOsAndroidLinux, Hint::kNone, false,
                                   Special::kOsOnly};
constexpr VendorRule kGigabyteRule{{u"GIGA-BYTE", u"GIGABYTE"}, nullptr, {}, nullptr, When::kAlways,
                                   u"PC fisso con scheda madre GIGABYTE ", kTypeDesktop,
                                   kOsWindowsOrLinux, Hint::kDesktop, false, Special::kNone};
constexpr VendorRule kIntelRule{{},
                                nullptr,
                                {},
                                nullptr,
                                When::kAlways,
                                u"Laptop/NUC con scheda di rete Intel ",
                                kTypeLaptopOrMiniPc,
                                kOsWindowsOrLinux,
                                Hint::kLaptop,
                                false,
                                Special::kIntel,
                                "intel",
                                VendorWord::kIntel};
constexpr VendorRule kGoogleFallbackRule{{u"GOOGLE"}, nullptr, {}, "intel", When::kFallback,
                                         u"Dispositivo Google / Chromecast ", kTypeAssistantOrStick,
                                         kOsAndroidOrChromeOs, Hint::kNone, false, Special::kNone};
// The maker's registry names: the old company text, the old prefixes' current one and the new
// company's.
constexpr VendorRule kFritzBoxRule{{u"AVM AUDIOVISUELLES", u"AVM GMBH", u"FRITZ! TECHNOLOGY"},
                                   nullptr,
                                   {},
                                   nullptr,
                                   When::kAlways,
                                   u"Modem FritzBox ",
                                   kTypeMultiProductBrand,
                                   kOsNone,
                                   Hint::kNone,
                                   false,
                                   Special::kNone};
constexpr VendorRule kMicrosoftRule{{u"MICROSOFT"}, nullptr, {}, nullptr, When::kAlways,
                                    u"Computer Microsoft Surface ", kTypeSurface, kOsNone,
                                    Hint::kNone, false, Special::kReplacePhrase};
constexpr VendorRule kShenzhenUsbRule{{u"SHENZHEN"}, u"CENTURY XINYANG", {}, nullptr, When::kAlways,
                                      u"Probabile modulo WIFI USB ", kTypeUsbWifi, kOsNone,
                                      Hint::kNone, false, Special::kNone, "shenzhen-usb"};
constexpr VendorRule kShenzhenPhoneRule{{u"SHENZHEN"}, u"YUNJI", {}, "shenzhen-usb",
                                        When::kTypeLe19, u"possibile smartphone cinese Oukitel ",
                                        kTypeSmartphone, kOsNone, Hint::kNone, false,
                                        Special::kNone};
// Netis, once "SHENZHEN NETIS TECHNOLOGY", is registered as "Netis Technology" now.
constexpr VendorRule kShenzhenGenericRule{{u"SHENZHEN", u"NETIS TECHNOLOGY"},
                                          nullptr,
                                          {u"CENTURY XINYANG", u"YUNJI"},
                                          nullptr, When::kTypeZero, u"dispositivo generico cinese ",
                                          kTypeChinese, kOsNone, Hint::kNone, false,
                                          Special::kNone};
// AltoBeam, once "AltoBeam (China) Inc.", is registered as "AltoBeam Inc." now.
constexpr VendorRule kChinaGenericRule{{u"CHINA", u"ALTOBEAM INC"}, nullptr, {u"SHENZHEN"}, nullptr,
                                       When::kTypeZero,
                                       u"dispositivo generico cinese ", kTypeChinese, kOsNone,
                                       Hint::kNone, false, Special::kNone};

constexpr Hint kLaptop = Hint::kLaptop;
constexpr Hint kDesktop = Hint::kDesktop;

// In the order they are tested; a later match overwrites type and OS, phrases accumulate.
constexpr VendorRule kVendorRules[] = {
    Rule(u"HEWLETT", u"Dispositivo di rete HP ", kTypeHpNetwork),
    Except(Rule(u"HP ", u"Dispositivo di rete HP ", kTypeHpNetwork), u"HP TUNERS"),
    Rule(u"DELL", u"Computer DELL (probabile laptop)  ", kTypePc),
    Rule(u"HON HAI", u"Possibile stampante di rete o vecchio laptop", kTypePrinter),
    Rule(u"LITEON", u"Modulo wireless per notebook ", kTypeLaptop),
    Rule(u"COMPAL", u"probabile modulo wireless per notebook ", kTypeLaptop, kOsNone, kLaptop),
    Rule(u"QUANTA", u"scheda madre Quanta (solitamente Acer) ", kTypeLaptop, kOsNone, kLaptop),
    Named(Rule(u"VIVO MOBILE", u"Smartphone VIVO ", kTypeSmartphone, kOsAndroid), "vivo"),
    kGoogleOsRule,
    Rule(u"SAMSUNG", u"Dispositivo Samsung ", kTypeMultiProductBrand, kOsAndroidLinux),
    Except(Rule(u"LG ", u"Dispositivo LG ", kTypeMultiProductBrand), u"KLG "),
    Rule(u"XIAOMI", u"Dispositivo Xiaomi ", kTypeMultiProductBrand),
    Rule(u"ASUSTEK", u"PC/Tablet con scheda madre ASUS ", kTypeAsusPcOrTablet),
    Rule(u"BSH HAUSGER", u"Dispositivo domestico di pulizia/lavaggio ", kTypeDishwasher),
    Rule(u"Hangzhou Huacheng Network", u"Probabile IP-CAM IMOU ", kTypeIpCamera),
    Rule(u"Hangzhou BroadLink Technology", u"Dispositivo domotico IRDA ", kTypeMultiProductBrand),
    Rule(u"SJIT", u"Possibile condizionatore ", kTypeAirConditioner),
    kGigabyteRule,
    Rule(u"ASROCK", u"PC fisso con scheda madre ASRock ", kTypeDesktop, kOsWindowsOrLinux,
         kDesktop),
    Rule(u"MICRO-STAR", u"PC con scheda madre MSI ", kTypeDesktop, kOsWindowsOrLinux, kDesktop),
    Rule(u"ELITEGROUP", u"PC fisso con scheda madre ECS ", kTypeDesktop, kOsWindowsOrLinux,
         kDesktop),
    Rule(u"BIOSTAR", u"PC fisso con scheda madre BIOSTAR ", kTypeDesktop, kOsWindowsOrLinux,
         kDesktop),
    Rule(u"GIGASET", u"Probabile telefono wireless Gigaset ", kTypeCordlessPhone,
         kOsMicrocontroller),
    Rule(u"HUAWEI", u"Dispositivo Hauwei ", kTypeMultiProductBrand),
    Rule(u"VANTIVA", u"Modem Technicolor(TELECOM) ", kTypeMultiProductBrand),
    kFritzBoxRule,
    Rule(u"JIANGSU", u"Scheda rete WIFI altamente integrata (CPU ATOM) ", kTypeIntegratedNetChip,
         kOsWindowsOrLinux, kLaptop),
    Rule(u"HEFEI", u"Scheda rete ETH altamente integrata (CPU ATOM) ", kTypeIntegratedNetChip,
         kOsWindowsOrLinux, kLaptop),
    Rule(u"10GTEK", u"Scheda ethernet high-end ", kTypeDesktop, kOsNone, kDesktop),
    Rule(u"ESPRESSIF", u"ESP32 Smartswitch SONOFF [eWelink] ", kTypeSonoff, kOsMicrocontroller,
         Hint::kNone, true),
    Rule(u"FN-LINK", u"IP-CAM sorveglianza ", kTypeIpCamera),
    Rule(u"RING LLC", u"Dispositivo di comunicazione ", kTypeDoorbell),
    Rule(u"NETATMO", u"HUB termostati ", kTypeThermostat),
    Rule(u"VMWARE", u"Interfaccia di comunicazione per macchina virtuale ", kTypeVirtualMachine),
    Rule(u"BILIAN ELECTRONIC", u"Possibile sistema di videosorveglianza ", kTypeIpCamera),
    Rule(u"INGENICO", u"POS pagamenti ", kTypePaymentTerminal, kOsLinux),
    Rule(u"SYNOLOGY", u"NAS Synology ", kTypeNas, kOsLinux),
    Rule(u"QNAP", u"NAS QNAP ", kTypeNas, kOsLinux),
    Rule(u"BUFFALO", u"NAS Buffalo ", kTypeNas, kOsLinux),
    Rule(u"VESTEL", u"Televisore smart Vestel/Telefunken ", kTypeTv, kOsAndroid),
    Rule(u"APPLE", u"Dispositivo Apple ", kTypeApple, kOsApple),
    Rule(u"ZYXEL", u"Modem/Router ", kTypeModem, kOsLinux),
    Rule(u"ZTE ", u"Modem/Router ", kTypeModem, kOsLinux),
    Rule(u"AI-LINK", u"Modulo Wifi altamente integrato (TV/NUC)", kTypeWifiModule),
    Rule(u"DREAME", u"Lavapavimenti domotico ", kTypeRobotCleaner, kOsLinux, Hint::kNone, true),
    Rule(u"TUYA", u"apparecchio domotica [Smart Life] ", kTypeHomeAutomation, kOsMicrocontroller,
         Hint::kNone, true),
    kIntelRule,
    kGoogleFallbackRule,
    Guarded(When::kFallback, VendorWord::kAmazon, u"Dispositivo Alexa / Firestick ",
            kTypeAssistantOrStick),
    Rule(u"AZUREWAVE", u"Vecchio laptop ", kTypeLaptop, kOsWindowsOrLinux),
    Rule(u"CHICONY", u"probabile vecchio laptop ", kTypeLaptop, kOsWindowsOrLinux, kLaptop),
    Rule(u"MURATA", u"Possibile condizionatore d'aria ", kTypeAirConditioner),
    Rule(u"RASPBERRY", u"Raspberry Pi ", kTypeRaspberryPi),
    kMicrosoftRule,
    Except(Rule(u"CLOUD NETWORK", u"Wifi integrato, Laptop/NUC/console ", kTypeLaptopOrMiniPc,
                kOsNone, kLaptop),
           u"GOCLOUD"),
    Guarded(When::kFallback, u"TENDA", u"possibile repeater/ipcam ", kTypeRepeaterOrCamera),
    Guarded(When::kTypeLe20, u"NETGEAR", u"possibile repeater ", kTypeRangeExtender),
    Guarded(When::kFallback, u"MERCUSYS", u"possibile repeater/ipcam ", kTypeRepeaterOrCamera),
    Guarded(When::kFallback, u"D-LINK", u"possibile repeater/ipcam ", kTypeRepeaterOrCamera),
    Guarded(When::kFallback, u"SIGMASTAR", u"possibile IP-CAM ", kTypeIpCamera),
    Guarded(When::kFallback, u"DLINK", u"possibile repeater/ipcam ", kTypeRepeaterOrCamera),
    Guarded(When::kFallback, u"TP-LINK", u"possibile adattatore WIFI o repeater ",
            kTypeRepeaterOrCamera),
    Rule(u"NINTENDO", u"Console Nintendo ", kTypeNintendo),
    Rule(u"SONY INTERACTIVE ENTERTAINMENT", u"Console PlayStation ", kTypePlayStation),
    Guarded(When::kFallback, u"CUDY", u"possibile repeater/accesspoint/HUB ", kTypeRangeExtender),
    Guarded(When::kTypeLe19, u"CHINA DRAGON", u"possibile NUC chinese ", kTypeChineseMiniPc),
    Guarded(When::kTypeLe19, u"GUBEI ELECTRONICS", u"possibile IRDA chinese ", kTypeInfrared),
    Guarded(When::kTypeLe19, u"TP VISION", u"Smart TV (Philips) ", kTypeTv),
    Guarded(When::kTypeLe19, u"LUMI UNITED", u"gateway/access-point ", kTypeModem),
    Rule(u"SILICON LAB", u"Sensore generico ", kTypeSensor),
    Rule(u"ZHONGSHAN", u"Possibile dispositivo Lock/Unlock ", kTypeLock),
    Rule(u"FREEBOX", u"Router/Modem Freebox ", kTypeAccessPoint),
    kShenzhenUsbRule,
    kShenzhenPhoneRule,
    kShenzhenGenericRule,
    kChinaGenericRule,
};
static_assert(std::size(kVendorRules) == 76);

constexpr bool SameId(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// For each rule, the 1-based number of the rule its `unless` names (0: none). An `unless` that
// names no earlier rule stops the build.
constexpr auto ResolveUnless() {
  std::array<std::size_t, std::size(kVendorRules)> found{};
  for (std::size_t i = 0; i < std::size(kVendorRules); ++i) {
    const char* name = kVendorRules[i].unless;
    if (!name) continue;
    for (std::size_t j = 0; j < i; ++j)
      if (kVendorRules[j].id && SameId(kVendorRules[j].id, name)) found[i] = j + 1;
    if (found[i] == 0) throw "unless names no earlier rule";
  }
  return found;
}
constexpr auto kUnlessRule = ResolveUnless();

// Keywords are compared upper-cased (two of them are written in mixed case).
bool HasWord(TextView vendorUpper, const char16_t* word) {
  return word && Contains(vendorUpper, Upper(word));
}

bool VendorMatches(TextView vendorUpper, const VendorRule& rule) {
  if (rule.word != VendorWord::kAny) {
    if (!HasVendorWords(vendorUpper, rule.word)) return false;
  } else {
    bool any = false;
    for (const char16_t* w : rule.any) any = any || HasWord(vendorUpper, w);
    if (!any) return false;
  }
  if (rule.also && !HasWord(vendorUpper, rule.also)) return false;
  for (const char16_t* w : rule.without)
    if (HasWord(vendorUpper, w)) return false;
  return true;
}

bool WhenHolds(When when, const Observation& obs) {
  switch (when) {
    case When::kAlways: return true;
    case When::kFallback: return obs.NoSpecificMatch;
    case When::kTypeLe20: return obs.RuleType <= 20;
    case When::kTypeLe19: return obs.RuleType <= 19;
    case When::kTypeZero: return obs.RuleType == 0;
    case When::kOsUnset: return obs.OsUnset;
  }
  return false;
}

void SetOs(Observation& obs, int32_t os) {
  obs.RuleOs = os;
  obs.OsUnset = false;
}

void ApplyVendorRule(const VendorRule& rule, Observation& obs) {
  switch (rule.special) {
    case Special::kOsOnly:
      SetOs(obs, rule.os);
      return;
    case Special::kIntel: {
      obs.RulePhrase += rule.phrase;
      const bool typed = obs.RuleType <= 20;
      if (typed) {
        obs.RuleType = rule.type;
        obs.NoSpecificMatch = false;
      }
      if (obs.RuleOs == 0) SetOs(obs, rule.os);
      obs.LaptopHint = true;
      return;
    }
    case Special::kReplacePhrase:
      obs.RulePhrase = rule.phrase;
      break;
    case Special::kNone:
      if (rule.phrase) obs.RulePhrase += rule.phrase;
      break;
  }
  if (rule.type) obs.RuleType = rule.type;
  if (rule.os) SetOs(obs, rule.os);
  obs.NoSpecificMatch = false;
  if (rule.hint == Hint::kLaptop) obs.LaptopHint = true;
  if (rule.hint == Hint::kDesktop) obs.DesktopHint = true;
}

bool IsRegistrationAuthority(TextView vendor) { return vendor == u"IEEE Registration Authority"; }

// A rule's name in the drift listing: its first keyword and its phrase.
std::string SiteName(const char* kind, std::size_t number, const char16_t* word,
                     const char16_t* phrase) {
  std::string name = std::string(kind) + " " + std::to_string(number);
  if (word) name += " " + TextToUtf8(word);
  if (phrase) name += ": " + TextToUtf8(Trim(phrase));
  return name;
}

}  // namespace

void AppendObservationSites(std::vector<VendorRuleSite>& sites) {
  sites.push_back({"registration authority (reserved prefix)", [](TextView, TextView vendor) {
                     return IsRegistrationAuthority(vendor);
                   }});
  for (std::size_t i = 0; i < std::size(kPrefixRules); ++i) {
    const PrefixRule& rule = kPrefixRules[i];
    if (rule.vendor == VendorWord::kAny) continue;
    sites.push_back({SiteName("prefix rule", i + 1, rule.prefix, rule.phrase),
                     [&rule](TextView prefix, TextView vendor) {
                       return prefix == rule.prefix &&
                              HasVendorWords(Upper(vendor), rule.vendor);
                     }});
  }
  for (std::size_t i = 0; i < std::size(kVendorRules); ++i) {
    const VendorRule& rule = kVendorRules[i];
    sites.push_back({SiteName("vendor rule", i + 1, rule.any[0], rule.phrase),
                     [&rule](TextView, TextView vendor) {
                       return VendorMatches(Upper(vendor), rule);
                     }});
  }
}

Observation ObserveDevice(const TDeviceInfo& info, TextView key) {
  Observation obs;
  obs.vendor = NormalizeBshVendor(info.vendor);
  obs.LaptopHint = IsLaptopOdmVendor(obs.vendor);
  obs.DesktopHint = IsPcBoardVendor(obs.vendor);

  const bool reserved = IsRegistrationAuthority(obs.vendor);
  if (reserved) {
    obs.vendor = u"Dispositvo cinese (Reserved MAC)";
    obs.RuleType = kTypeChinese;
    obs.NoSpecificMatch = false;
  }

  const bool randomised = IsLocallyAdministeredMac(key);
  obs.RuleOs = info.os;
  obs.OsUnset = info.os == 0;
  // A randomised address probed without an operating system is taken for a phone's.
  if (randomised && info.os == 0) SetOs(obs, kOsAndroidOrIos);
  if (randomised) {
    obs.RuleType = reserved ? kTypeChinese : kTypePhoneOrTablet;
    obs.NoSpecificMatch = false;
  }

  // Trust is recorded under the store key, the one the trust file is read with.
  const Text trustKey = DeviceKey(key, info.HostName);
  const Text vendorUpper = Upper(obs.vendor);

  const TextView head = key.substr(0, 8);
  for (const PrefixRule& rule : kPrefixRules) {
    if (head != rule.prefix || !HasVendorWords(vendorUpper, rule.vendor)) continue;
    obs.RulePhrase += rule.phrase;
    if (rule.type) obs.RuleType = rule.type;
    if (rule.os) SetOs(obs, rule.os);
    if (rule.clears) obs.NoSpecificMatch = false;
    if (rule.trust) TrustListAdd(trustKey);
  }

  std::bitset<std::size(kVendorRules) + 1> matched;  // by 1-based rule number
  for (std::size_t i = 0; i < std::size(kVendorRules); ++i) {
    const VendorRule& rule = kVendorRules[i];
    if (!VendorMatches(vendorUpper, rule)) continue;
    matched[i + 1] = true;  // the keyword matched, whether or not its condition held
    if (kUnlessRule[i] && matched[kUnlessRule[i]]) continue;
    if (!WhenHolds(rule.when, obs)) continue;
    ApplyVendorRule(rule, obs);
    if (rule.trust) TrustListAdd(trustKey);
  }

  const int32_t dhcpOs = OsFromDhcpName(info.vclass);
  if (dhcpOs != 0) {
    SetOs(obs, dhcpOs);
    if (dhcpOs == kOsAndroid && obs.RuleType == 0) obs.RuleType = kTypeSmartphone;
    if (StartsWith(UpperTrim(info.vclass), u"MSFT"))
      obs.RuleType = PcIconForVendor(obs.vendor, obs.LaptopHint, obs.DesktopHint);
  }
  return obs;
}

}  // namespace tarvolis
