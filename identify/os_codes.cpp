/*
 * Turns probe texts, DHCP names and version strings into operating-system codes and display
 * labels. Free texts are trimmed and upper-cased, then run through ordered tests in which the
 * first match decides, so the order of the rules is part of the result. RefineDeviceOs weighs
 * several facts about one device in the same first-match way and tries a network connection only
 * when none of them settles the matter. The codename lookups match exactly and yield an empty text
 * for a version they do not hold.
 */
#include "identify/os_codes.h"

#include <array>
#include <string>

#include "base/text_keys.h"
#include "model/device_table.h"
#include "probes/dhcp_listener.h"
#include "probes/neighbours.h"

namespace tarvolis {

namespace {

// Proves at compile time that row k describes code k and holds no null pointer, because OsName and
// OsIconResource index the table by code and use the row unchecked.
constexpr bool RowsInCodeOrder() {
  for (int i = 0; i < kOsCodeCount; ++i) {
    if (kOsCodes[i].code != i || kOsCodes[i].name == nullptr || kOsCodes[i].icon == nullptr) {
      return false;
    }
  }
  return true;
}
static_assert(RowsInCodeOrder(), "every code from 0 to 25 in its own row");
static_assert(kOsCodeCount <= kOsIconSlots);

// One rule of OsCodeFromText: the text contains one of `any` (or starts with `prefix` when given),
// and also contains `also` when given.
struct OsTextRule {
  // Unused places stay empty views, which RuleApplies skips so that they never count as a hit.
  std::array<TextView, 4> any;
  TextView prefix;
  TextView also;
  int code;
};

// Tried in order; the first rule that applies gives the code. "IOS" is a plain substring test.
constexpr OsTextRule kOsTextRules[] = {
    {{u"CHROMEOS", u"CHROME OS"}, {}, {}, kOsChromeOs},
    {{u"FIRE OS", u"FIREOS", u"FIRE TV", u"FIRETV"}, {}, {}, kOsFireOs},
    {{u"WEBOS"}, {}, {}, kOsWebOs},
    {{u"TIZEN"}, {}, {}, kOsTizen},
    {{u"WEAROS", u"WEAR OS"}, {}, {}, kOsWearOs},
    {{u"IPHONE", u"IPAD", u"IPADOS", u"IOS"}, {}, {}, kOsIos},
    {{u"MACOS", u"MAC OS", u"DARWIN"}, {}, {}, kOsMacos},
    {{u"WINDOWS"}, u"MSFT", {}, kOsWindows},
    {{u"ANDROID"}, {}, u"LINUX", kOsAndroidLinux},
    {{u"ANDROID"}, {}, {}, kOsAndroid},
    {{u"FIRMWARE IOT", u"FREERTOS"}, {}, {}, kOsMicrocontroller},
    {{u"UDHCP"}, {}, {}, kOsLinux},
    {{u"LINUX / NAS (SAMBA)", u"LINUX/NAS (SAMBA)"}, {}, {}, kOsLinuxNas},
    {{u"LINUX EMBEDDED"}, {}, {}, kOsLinuxEmbedded},
    {{u"BUSYBOX", u"LINUX", u"DSM"}, {}, {}, kOsLinux},
};
static_assert(std::size(kOsTextRules) == 15);

// A missing `also` word fails the row even after a hit, and the search goes on: "ANDROID / LINUX"
// stops at the combined row, while "ANDROID 13" passes it and takes the plain Android row.
// Specific rows must therefore stay above general ones, as the NAS and embedded rows do above
// plain "LINUX".
bool RuleApplies(const OsTextRule& rule, const Text& upper) {
  bool hit = !rule.prefix.empty() && StartsWith(upper, rule.prefix);
  for (TextView needle : rule.any) hit = hit || (!needle.empty() && Contains(upper, needle));
  return hit && (rule.also.empty() || Contains(upper, rule.also));
}

struct Codename {
  TextView version;
  TextView name;
};

// Keyed by major version alone, which is the form AndroidFromDhcpClass cuts out of its text.
constexpr Codename kAndroidCodenames[] = {
    {u"6", u"Marshmallow"},        {u"7", u"Nougat"},           {u"8", u"Oreo"},
    {u"9", u"Pie"},                {u"10", u"Quince Tart"},     {u"11", u"Red Velvet Cake"},
    {u"12", u"Snow Cone"},         {u"13", u"Tiramisu"},        {u"14", u"Upside Down Cake"},
    {u"15", u"Vanilla Ice Cream"}, {u"16", u"Baklava"},         {u"17", u"Cinnamon Bun"},
};
static_assert(std::size(kAndroidCodenames) == 12);

// Keys hold major and minor up to 10.15 and the major number alone from 11 on, so "10.15" finds
// Catalina but "14.5" finds no name.
constexpr Codename kMacOsCodenames[] = {
    {u"10.12", u"Sierra"},   {u"10.13", u"High Sierra"}, {u"10.14", u"Mojave"},
    {u"10.15", u"Catalina"}, {u"11", u"Big Sur"},        {u"12", u"Monterey"},
    {u"13", u"Ventura"},     {u"14", u"Sonoma"},         {u"15", u"Sequoia"},
    {u"26", u"Tahoe"},
};
static_assert(std::size(kMacOsCodenames) == 10);

template <size_t N>
Text LookUpCodename(const Codename (&table)[N], TextView version) {
  for (const Codename& row : table) {
    if (row.version == version) return Text(row.name);
  }
  return Text();
}

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// "label version" followed by " (name)" when the version has a release name.
Text VersionLabel(TextView label, const Text& version, const Text& name) {
  Text out = Text(label) + u" " + version;
  if (!name.empty()) out += u" (" + name + u")";
  return out;
}


}  // namespace

// Code 0 has an icon, so the range starts at 0 here and at 1 in OsName.
const char* OsIconResource(int code) {
  return code >= 0 && code < kOsCodeCount ? kOsCodes[code].icon : nullptr;
}

Text OsName(int code) {
  return code >= 1 && code < kOsCodeCount ? Text(kOsCodes[code].name) : Text();
}

int OsCodeFromText(TextView text) {
  const Text upper = UpperTrim(text);
  if (upper.empty()) return 0;
  for (const OsTextRule& rule : kOsTextRules) {
    if (RuleApplies(rule, upper)) return rule.code;
  }
  return 0;
}

int OsFromDhcpName(TextView text) {
  if (text.empty()) return 0;
  const Text u = UpperTrim(text);
  if (StartsWith(u, u"ANDROID-DHCP-")) return kOsAndroid;
  // The client name alone proves nothing: a digit must follow, as in "dhcpcd-9.4.1". Otherwise the
  // text falls through to the tests below.
  if (StartsWith(u, u"DHCPCD-")) {
    const Text rest = Trim(TextView(u).substr(7));
    if (!rest.empty() && IsAsciiDigit(rest[0])) return kOsAndroid;
  }
  if (StartsWith(u, u"MSFT")) return kOsWindows;
  if (Contains(u, u"UDHCP")) return kOsLinux;
  if (Contains(u, u"IPHONE") || Contains(u, u"IPAD")) return kOsIos;
  return 0;
}

const OsRefineEngine& DefaultOsRefineEngine() {
  // Built once on first use and alive until the program ends, so the reference can serve as a
  // default argument.
  static const OsRefineEngine engine{&::DhcpVendorForMac, &::TcpConnectState};
  return engine;
}

int RefineDeviceOs(const OsRefineFacts& facts, TextView ip, const OsRefineEngine& engine) {
  // 1-2: the DHCP vendor class the device sent.
  char buffer[128] = {};
  Text vendor_class;
  const std::string mac = TextToBytes(facts.mac);
  // Only a return of 1 fills vendor_class; otherwise it stays empty and both class tests below
  // fail.
  if (engine.dhcp_vendor_for_mac(mac.c_str(), buffer, sizeof buffer) == 1) {
    vendor_class = Upper(EngineText(buffer, sizeof buffer));
  }
  if (Contains(vendor_class, u"ANDROID")) return kOsAndroid;
  if (Contains(vendor_class, u"MSFT")) return kOsWindows;

  // 3: virtual-machine adapters keep what the probes said.
  if (facts.mac.size() > 7) {
    // The size test above guarantees eight characters, enough for three octets with their colons.
    const Text prefix = Upper(TextView(facts.mac).substr(0, 8));
    if (prefix == u"52:54:00" || prefix == u"0A:00:27") return facts.os;
  }

  // 4-8: the host name and the web server banner.
  const Text host = Upper(facts.host_name);
  const Text server = Upper(facts.http_server);
  // Tested before the phone names, so a host called "modem-iphone" comes out as Linux.
  if (Contains(host, u"MODEM") || Contains(server, u"AGHP")) return kOsLinux;
  if (Contains(host, u"IPHONE") || Contains(host, u"IPAD")) return kOsIos;
  for (TextView mac_word : {u"MACBOOK", u"IMAC", u"MAC MINI", u"MACMINI"}) {
    if (Contains(host, mac_word)) return kOsMacos;
  }
  if (Contains(server, u"MICROSOFT-IIS")) return kOsWindows;
  // A general web server runs on many systems, so it only confirms the code already held.
  for (TextView web_server : {u"NGINX", u"CADDY", u"APACHE", u"LIGHTTPD"}) {
    if (Contains(server, web_server)) return facts.os;
  }

  // 9: codes of computers and embedded systems stand.
  switch (facts.os) {
    // Rows 3, 5, 6, 7, 9, 17 and 18 of kOsCodes. Other codes, 0 and 1 (Android) included, go on to
    // the connection test.
    case 3: case 5: case 6: case 7: case 9: case 17: case 18:
      return facts.os;
    default:
      break;
  }

  // 10: a computer behind a private address usually serves SSH; a phone does not.
  const std::string address = TextToBytes(ip);
  // Only state 1 keeps the code; a refusal (2) counts the same as silence (0). Coming last spares
  // devices settled earlier the wait.
  return engine.tcp_connect_state(address.c_str(), 22, 700) == 1 ? facts.os : kOsAndroidOrIos;
}

int RefineDeviceOs(const TDeviceInfo& info, TextView ip, const OsRefineEngine& engine) {
  return RefineDeviceOs(OsRefineFacts{info.mac, info.HostName, info.httpServer, info.os}, ip, engine);
}

Text AndroidCodename(TextView version) { return LookUpCodename(kAndroidCodenames, version); }

Text AndroidFromDhcpClass(TextView text) {
  const Text u = UpperTrim(text);
  if (u.empty()) return Text();
  size_t prefix = 0;
  if (StartsWith(u, u"ANDROID-DHCP-")) {
    prefix = 13;
  } else if (StartsWith(u, u"DHCPCD-")) {
    prefix = 7;
  } else {
    return Text();
  }
  // "android-dhcp-13" leaves "13" and gives "Android 13 (Tiramisu)". Digits stop at the first
  // other character, so "dhcpcd-9.4.1" is read as 9.
  const Text rest = Trim(TextView(u).substr(prefix));
  size_t digits = 0;
  while (digits < rest.size() && IsAsciiDigit(rest[digits])) ++digits;
  if (digits == 0) return Text();
  const Text number = rest.substr(0, digits);
  return VersionLabel(u"Android", number, AndroidCodename(number));
}

Text MacOsCodename(TextView version) { return LookUpCodename(kMacOsCodenames, version); }

// Finds the system name, skips to the first digit after it and takes the run of digits and dots:
// "Mac OS X 10.15" gives "macOS 10.15 (Catalina)". A name with no digit after it gives an empty
// text.
Text MacOsFromText(TextView text) {
  const Text u = UpperTrim(text);
  if (u.empty()) return Text();
  size_t pos = u.find(u"MACOS");
  if (pos == Text::npos) pos = u.find(u"MAC OS");
  if (pos == Text::npos) return Text();
  while (pos < u.size() && !IsAsciiDigit(u[pos])) ++pos;
  if (pos == u.size()) return Text();
  size_t end = pos;
  while (end < u.size() && (IsAsciiDigit(u[end]) || u[end] == u'.')) ++end;
  const Text version = u.substr(pos, end - pos);
  return VersionLabel(u"macOS", version, MacOsCodename(version));
}

}  // namespace tarvolis
