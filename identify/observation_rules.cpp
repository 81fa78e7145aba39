#include "identify/observation_rules.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <iterator>

#include "base/text_keys.h"
#include "core/device_keys.h"
#include "core/user_lists.h"
#include "identify/os_codes.h"
#include "identify/vendor_tables.h"

namespace tarvolis {

namespace {

// ---- Hardware-address prefixes ------------------------------------------------------------------

struct PrefixRule {
  const char16_t* prefix;  // compared with the first 8 characters of the key, case-sensitive
  const char16_t* vendor;  // the vendor must also contain this; null when not needed
  const char16_t* phrase;
  int32_t type;  // 0: not set
  int32_t os;    // 0: not set
  bool clears;   // sets NoSpecificMatch = false
  bool trust;
};

constexpr PrefixRule kPrefixRules[] = {
    {u"F8:54:B8", u"AMAZON", u"Amazon Alexa II ", 21, 13, true, true},
    {u"C4:95:00", nullptr, u"Amazon Alexa (OLD) ", 21, 1, true, true},
    {u"20:FE:00", u"AMAZON", u"Amazon Alexa III ", 21, 13, true, true},
    {u"52:54:00", nullptr, u"Possibile macchina virtuale ", 33, 0, true, false},
    {u"70:B3:D5", nullptr, u"Registratore di cassa RCH ", 32, 6, true, false},
    {u"28:F3:66", nullptr, u"IP-CAM sorveglianza ", 30, 6, true, false},
    {u"08:C2:24", nullptr, u"Possibile Firestick Amazon ", 41, 6, true, false},
    {u"10:BF:67", nullptr, u"Possibile Firestick Amazon ", 41, 6, true, false},
    {u"18:4A:53", nullptr, u"Mac Mini ", 37, 7, true, false},
    {u"F8:94:C2", nullptr, u"Scheda WIFI integrata ", 0, 0, false, false},
    {u"90:DE:80", nullptr, u"Adattatore WIFI USB dualband ", 0, 0, false, false},
    {u"9C:E0:63", nullptr, u"Probabile smartwatch Samsung ", 0, 0, false, false},
    {u"90:0F:0C", nullptr, u"Chromebook (HP/Lenovo) ", 38, 4, true, false},
    {u"30:49:50", nullptr, u"Lavapavimenti/Aspirapolvere Proscenic ", 24, 0, true, false},
    {u"60:D8:19", nullptr, u"possibile laptop Acer (vecchio modello) ", 38, 0, true, false},
    {u"DC:4F:22", nullptr, u"Dispositivo domotico [eWelink] ", 0, 3, false, false},
    {u"C4:8E:8F", nullptr, u"Stampante di rete (Brother) ", 34, 6, true, true},
    {u"00:15:00", nullptr, u"Vecchia scheda di RETE PCI-X ", 36, 0, true, false},
    {u"FC:15:B4", nullptr, u"Vecchio modulo WIFI HP ", 38, 0, true, false},
    {u"50:B7:C3", nullptr, u"vecchio modulo Wifi Samsung ", 38, 9, true, false},
    {u"EC:9A:0C", nullptr, u"Adattatore USB/ethernet cinese", 38, 0, true, false},
    {u"68:3A:48", nullptr, u"Possibile elettrodomestico Samsung", 40, 0, true, false},
    {u"EC:2B:EB", u"AMAZON", u"FireTV Amazon ", 41, 13, true, false},
    {u"0C:DC:91", u"AMAZON", u"FireTV Amazon ", 41, 13, true, false},
    {u"04:A1:51", nullptr, u"adattatore da Wifi a Ethernet ", 50, 0, true, false},
    {u"E4:CE:8F", nullptr, u"MacBook 2012  ", 38, 7, true, false},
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
  std::array<const char16_t*, 2> any;      // the vendor contains one of them (null: unused)
  const char16_t* also;                    // and contains this too (null: no test)
  std::array<const char16_t*, 2> without;  // and contains none of them
  int32_t unless;                          // 1-based number of a rule that must not have matched
  When when;
  const char16_t* phrase;  // null: none
  int32_t type;            // 0: not set
  int32_t os;              // 0: not set
  Hint hint;
  bool trust;
  Special special;
};

constexpr VendorRule Rule(const char16_t* word, const char16_t* phrase, int32_t type,
                          int32_t os = 0, Hint hint = Hint::kNone, bool trust = false) {
  return {{word, nullptr}, nullptr, {}, 0, When::kAlways, phrase, type, os, hint, trust,
          Special::kNone};
}

constexpr VendorRule Guarded(When when, const char16_t* word, const char16_t* phrase,
                             int32_t type) {
  VendorRule r = Rule(word, phrase, type);
  r.when = when;
  return r;
}

constexpr VendorRule kGoogleOsRule{{u"GOOGLE"}, nullptr, {}, 8, When::kOsUnset, nullptr, 0, 2,
                                   Hint::kNone, false, Special::kOsOnly};
constexpr VendorRule kGigabyteRule{{u"GIGA-BYTE", u"GIGABYTE"}, nullptr, {}, 0, When::kAlways,
                                   u"PC fisso con scheda madre GIGABYTE ", 36, 24, Hint::kDesktop,
                                   false, Special::kNone};
constexpr VendorRule kIntelRule{{u"INTEL"}, nullptr, {u"INTELLI"}, 0, When::kAlways,
                                u"Laptop/NUC con scheda di rete Intel ", 57, 24, Hint::kLaptop,
                                false, Special::kIntel};
constexpr VendorRule kGoogleFallbackRule{{u"GOOGLE"}, nullptr, {}, 47, When::kFallback,
                                         u"Dispositivo Google / Chromecast ", 6, 15, Hint::kNone,
                                         false, Special::kNone};
constexpr VendorRule kMicrosoftRule{{u"MICROSOFT"}, nullptr, {}, 0, When::kAlways,
                                    u"Computer Microsoft Surface ", 46, 0, Hint::kNone, false,
                                    Special::kReplacePhrase};
constexpr VendorRule kShenzhenUsbRule{{u"SHENZHEN"}, u"CENTURY XINYANG", {}, 0, When::kAlways,
                                      u"Probabile modulo WIFI USB ", 27, 0, Hint::kNone, false,
                                      Special::kNone};
constexpr VendorRule kShenzhenPhoneRule{{u"SHENZHEN"}, u"YUNJI", {}, 73, When::kTypeLe19,
                                        u"possibile smartphone cinese Oukitel ", 22, 0,
                                        Hint::kNone, false, Special::kNone};
constexpr VendorRule kShenzhenGenericRule{{u"SHENZHEN"}, nullptr, {u"CENTURY XINYANG", u"YUNJI"},
                                          0, When::kTypeZero, u"dispositivo generico cinese ", 3,
                                          0, Hint::kNone, false, Special::kNone};
constexpr VendorRule kChinaGenericRule{{u"CHINA"}, nullptr, {u"SHENZHEN"}, 0, When::kTypeZero,
                                       u"dispositivo generico cinese ", 3, 0, Hint::kNone, false,
                                       Special::kNone};

constexpr Hint L = Hint::kLaptop;
constexpr Hint D = Hint::kDesktop;

// In the order they are tested; a later match overwrites type and OS, phrases accumulate.
constexpr VendorRule kVendorRules[] = {
    Rule(u"HEWLETT", u"Dispositivo di rete HP ", 13),
    Rule(u"HP ", u"Dispositivo di rete HP ", 13),
    Rule(u"DELL", u"Computer DELL (probabile laptop)  ", 4),
    Rule(u"HON HAI", u"Possibile stampante di rete o vecchio laptop", 34),
    Rule(u"LITEON", u"Modulo wireless per notebook ", 38),
    Rule(u"COMPAL", u"probabile modulo wireless per notebook ", 38, 0, L),
    Rule(u"QUANTA", u"scheda madre Quanta (solitamente Acer) ", 38, 0, L),
    Rule(u"VIVO MOBILE", u"Smartphone VIVO ", 22, 1),
    kGoogleOsRule,
    Rule(u"SAMSUNG", u"Dispositivo Samsung ", 2, 2),
    Rule(u"LG ", u"Dispositivo LG ", 2),
    Rule(u"XIAOMI", u"Dispositivo Xiaomi ", 2),
    Rule(u"ASUSTEK", u"PC/Tablet con scheda madre ASUS ", 8),
    Rule(u"BSH HAUSGER", u"Dispositivo domestico di pulizia/lavaggio ", 40),
    Rule(u"Hangzhou Huacheng Network", u"Probabile IP-CAM IMOU ", 30),
    Rule(u"Hangzhou BroadLink Technology", u"Dispositivo domotico IRDA ", 2),
    Rule(u"SJIT CO", u"Possibile condizionatore ", 44),
    kGigabyteRule,
    Rule(u"ASROCK", u"PC fisso con scheda madre ASRock ", 36, 24, D),
    Rule(u"MICRO-STAR", u"PC con scheda madre MSI ", 36, 24, D),
    Rule(u"ELITEGROUP", u"PC fisso con scheda madre ECS ", 36, 24, D),
    Rule(u"BIOSTAR", u"PC fisso con scheda madre BIOSTAR ", 36, 24, D),
    Rule(u"GIGASET", u"Probabile telefono wireless Gigaset ", 91, 3),
    Rule(u"HUAWEI", u"Dispositivo Hauwei ", 2),
    Rule(u"VANTIVA", u"Modem Technicolor(TELECOM) ", 2),
    Rule(u"AVM AUDIOVISUELLES", u"Modem FritzBox ", 2),
    Rule(u"JIANGSU", u"Scheda rete WIFI altamente integrata (CPU ATOM) ", 11, 24, L),
    Rule(u"HEFEI", u"Scheda rete ETH altamente integrata (CPU ATOM) ", 11, 24, L),
    Rule(u"10GTEK", u"Scheda ethernet high-end ", 36, 0, D),
    Rule(u"ESPRESSIF", u"ESP32 Smartswitch SONOFF [eWelink] ", 23, 3, Hint::kNone, true),
    Rule(u"FN-LINK", u"IP-CAM sorveglianza ", 30),
    Rule(u"RING LLC", u"Dispositivo di comunicazione ", 82),
    Rule(u"NETATMO", u"HUB termostati ", 67),
    Rule(u"VMWARE", u"Interfaccia di comunicazione per macchina virtuale ", 33),
    Rule(u"BILIAN ELECTRONIC", u"Possibile sistema di videosorveglianza ", 30),
    Rule(u"INGENICO", u"POS pagamenti ", 31, 6),
    Rule(u"SYNOLOGY", u"NAS Synology ", 35, 6),
    Rule(u"QNAP", u"NAS QNAP ", 35, 6),
    Rule(u"BUFFALO", u"NAS Buffalo ", 35, 6),
    Rule(u"VESTEL", u"Televisore smart Vestel/Telefunken ", 28, 1),
    Rule(u"APPLE", u"Dispositivo Apple ", 5, 10),
    Rule(u"ZYXEL", u"Modem/Router ", 20, 6),
    Rule(u"ZTE ", u"Modem/Router ", 20, 6),
    Rule(u"AI-LINK", u"Modulo Wifi altamente integrato (TV/NUC)", 14),
    Rule(u"DREAME", u"Lavapavimenti domotico ", 24, 6, Hint::kNone, true),
    Rule(u"TUYA", u"apparecchio domotica [Smart Life] ", 10, 3, Hint::kNone, true),
    kIntelRule,
    kGoogleFallbackRule,
    Guarded(When::kFallback, u"AMAZON", u"Dispositivo Alexa / Firestick ", 6),
    Rule(u"AZUREWAVE", u"Vecchio laptop ", 38, 24),
    Rule(u"CHICONY", u"probabile vecchio laptop ", 38, 24, L),
    Rule(u"MURATA", u"Possibile condizionatore d'aria ", 44),
    Rule(u"RASPBERRY", u"Raspberry Pi ", 45),
    kMicrosoftRule,
    Rule(u"CLOUD NETWORK", u"Wifi integrato, Laptop/NUC/console ", 57, 0, L),
    Guarded(When::kFallback, u"TENDA", u"possibile repeater/ipcam ", 7),
    Guarded(When::kTypeLe20, u"NETGEAR", u"possibile repeater ", 50),
    Guarded(When::kFallback, u"MERCUSYS", u"possibile repeater/ipcam ", 7),
    Guarded(When::kFallback, u"D-LINK", u"possibile repeater/ipcam ", 7),
    Guarded(When::kFallback, u"SIGMASTAR", u"possibile IP-CAM ", 30),
    Guarded(When::kFallback, u"DLINK", u"possibile repeater/ipcam ", 7),
    Guarded(When::kFallback, u"TP-LINK", u"possibile adattatore WIFI o repeater ", 7),
    Rule(u"NINTENDO", u"Console Nintendo ", 76),
    Rule(u"SONY INTERACTIVE ENTERTAINMENT", u"Console PlayStation ", 75),
    Guarded(When::kFallback, u"CUDY", u"possibile repeater/accesspoint/HUB ", 50),
    Guarded(When::kTypeLe19, u"CHINA DRAGON", u"possibile NUC chinese ", 51),
    Guarded(When::kTypeLe19, u"GUBEI ELECTRONICS", u"possibile IRDA chinese ", 53),
    Guarded(When::kTypeLe19, u"TP VISION", u"Smart TV (Philips) ", 28),
    Guarded(When::kTypeLe19, u"LUMI UNITED", u"gateway/access-point ", 20),
    Rule(u"SILICON LAB", u"Sensore generico ", 60),
    Rule(u"ZHONGSHAN", u"Possibile dispositivo Lock/Unlock ", 69),
    Rule(u"FREEBOX", u"Router/Modem Freebox ", 70),
    kShenzhenUsbRule,
    kShenzhenPhoneRule,
    kShenzhenGenericRule,
    kChinaGenericRule,
};
static_assert(std::size(kVendorRules) == 76);

// Keywords are compared upper-cased (two of them are written in mixed case).
bool HasWord(TextView vendorUpper, const char16_t* word) {
  return word && Contains(vendorUpper, Upper(word));
}

bool VendorMatches(TextView vendorUpper, const VendorRule& rule) {
  if (!HasWord(vendorUpper, rule.any[0]) && !HasWord(vendorUpper, rule.any[1])) return false;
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

}  // namespace

Observation ObserveDevice(const TDeviceInfo& info, TextView key) {
  Observation obs;
  obs.vendor = NormalizeBshVendor(info.vendor);
  obs.LaptopHint = IsLaptopOdmVendor(obs.vendor);
  obs.DesktopHint = IsPcBoardVendor(obs.vendor);

  const bool reserved = obs.vendor == u"IEEE Registration Authority";
  if (reserved) {
    obs.vendor = u"Dispositvo cinese (Reserved MAC)";
    obs.RuleType = 3;
    obs.NoSpecificMatch = false;
  }

  const bool randomised = IsLocallyAdministeredMac(key);
  obs.RuleOs = info.os;
  obs.OsUnset = info.os == 0;
  // A randomised address probed without an operating system is taken for a phone's.
  if (randomised && info.os == 0) SetOs(obs, 14);
  if (randomised) {
    obs.RuleType = reserved ? 3 : 12;
    obs.NoSpecificMatch = false;
  }

  // Trust is recorded under the store key, the one the trust file is read with.
  const Text trustKey = DeviceKey(key, info.HostName);
  const Text vendorUpper = Upper(obs.vendor);

  const TextView head = key.substr(0, 8);
  for (const PrefixRule& rule : kPrefixRules) {
    if (head != rule.prefix || (rule.vendor && !Contains(vendorUpper, rule.vendor))) continue;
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
    if (rule.unless && matched[rule.unless]) continue;
    if (!WhenHolds(rule.when, obs)) continue;
    ApplyVendorRule(rule, obs);
    if (rule.trust) TrustListAdd(trustKey);
  }

  const int32_t dhcpOs = OsFromDhcpName(info.vclass);
  if (dhcpOs != 0) {
    SetOs(obs, dhcpOs);
    if (dhcpOs == 1 && obs.RuleType == 0) obs.RuleType = 22;
    if (StartsWith(UpperTrim(info.vclass), u"MSFT"))
      obs.RuleType = PcIconForVendor(obs.vendor, obs.LaptopHint, obs.DesktopHint);
  }
  return obs;
}

}  // namespace tarvolis
