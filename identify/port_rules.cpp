/*
 * Reads lists of open ports, labels them for display, and uses ports, names and banners to correct
 * what is known of a device. The list readers accept both bare numbers and the labelled summary
 * that PortsSummary produces, so either form can be passed on. The rules work on one slot of the
 * shared table returned by Devices(), overwriting its type, system codes and description. A rule
 * that changes DeviceDescription also refreshes DeviceDescriptionShown before it returns. Slot
 * indexes must be valid on entry, as only ApplySshBannerRule checks the range.
 */
#include "identify/port_rules.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text_keys.h"
#include "identify/device_types.h"
#include "identify/model_banner_rules.h"
#include "identify/model_rules.h"
#include "identify/os_codes.h"
#include "identify/phrases.h"
#include "identify/vendor_words.h"
#include "model/device_keys.h"
#include "model/device_table.h"
#include "model/user_lists.h"

namespace tarvolis {
namespace {

// ---- Port descriptions ---------------------------------------------------------------------

struct PortRow {
  // Five places at most; the zeros are skipped when counting and must never be looked up as a
  // port.
  std::array<int32_t, 5> ports;  // unused places are 0
  const char16_t* text;
};

// PortServiceName scans from the top and takes the first row that holds the port, so a number
// entered twice would show only its upper text.
constexpr PortRow kPortRows[] = {
    {{21}, u"FTP"},
    {{22}, u"SSH (Linux Remote)"},
    {{23}, u"Telnet"},
    {{53}, u"DNS"},
    {{80}, u"HTTP"},
    {{88}, u"Kerberos / autenticazione"},
    {{111}, u"RPCBind / Portmapper (Linux, server NAS e servizi NFS)"},
    {{135}, u"RPC"},
    {{139}, u"NetBIOS"},
    {{161}, u"SNMP"},
    {{222}, u"Possibile SSH alternativo / servizio Linux-NAS (rilevato su ZimaOS)"},
    {{263}, u"HDAP"},
    {{443}, u"HTTPS"},
    {{445}, u"SMB"},
    {{515}, u"Stampa LPD/LPR"},
    {{554}, u"RTSP / D-Link IPcam related"},
    {{631}, u"Stampa IPP"},
    {{853}, u"DNS-over-TLS (rilevato su Apple)"},
    {{1025, 1026}, u"Servizio dinamico / RPC Windows"},
    {{1027, 1028, 1029, 1030}, u"Windows related (servizio non identificato)"},
    {{1883}, u"MQTT (IoT)"},
    {{1900}, u"SSDP / UPnP"},
    {{1910}, u"Possibile servizio UPnP/DLNA (rilevato su ZimaOS)"},
    {{1990}, u"Cisco STUN-P1"},
    {{2049}, u"NFS / condivisione file Linux-NAS"},
    {{3002}, u"Possibile applicazione Web o container (rilevata su ZimaOS)"},
    {{3261}, u"iSCSI (Synology Related)"},
    {{3263, 3264}, u"Servizio Synology Related"},
    {{3265, 5566}, u"Servizio Synology proprietario (non identificato)"},
    {{3306}, u"MySQL"},
    {{3389}, u"RDP"},
    {{3702}, u"WS-Discovery"},
    {{4070, 37293, 46255}, u"Amazon Echo / Alexa"},
    {{5000}, u"HTTP / API alternativo"},
    {{5001}, u"DSM HTTPS (Synology Related)"},
    {{5040}, u"Windows CDP"},
    {{5252}, u"Possibile servizio applicativo o container (rilevato su ZimaOS)"},
    {{5353}, u"mDNS"},
    {{5355}, u"LLMNR / risoluzione nomi nella rete locale"},
    {{5357}, u"WSDAPI (Synology Related)"},
    {{5555}, u"Android ADB"},
    {{5678}, u"RRAC / Servizio dispositivo mobile"},
    {{5700, 5701, 9527}, u"Possibile servizio ZimaOS/CasaOS"},
    {{5900}, u"VNC / desktop remoto Linux-server (display principale)"},
    {{5901}, u"VNC / desktop remoto Linux-server (display secondario)"},
    {{6100}, u"Smartphone Android / servizio proprietario rilevato su Samsung Galaxy S10"},
    {{6668}, u"Tuya / Smart Life"},
    {{6690}, u"Synology Drive"},
    {{7000}, u"AirPlay / Apple Related"},
    {{7070}, u"Apple-related (servizio non identificato)"},
    {{7680}, u"Windows Delivery Optimization"},
    {{7681}, u"Possibile WebSocket o terminale Web (rilevato su ZimaOS)"},
    {{8008, 8009}, u"Google Cast / Chromecast"},
    {{8080}, u"HTTP-Proxy"},
    {{8081, 8082}, u"HTTP alternativo"},
    {{8123}, u"Home Assistant / interfaccia e API domotica"},
    {{8443}, u"HTTPS alternativo"},
    {{8902, 8903, 10191, 64660}, u"Servizio proprietario dispositivo mobile"},
    {{9000}, u"Google Cast / Android TV"},
    {{9080, 33789, 42323, 45161}, u"Amazon Fire TV / Fire Stick"},
    {{9091}, u"Transmission Web / client BitTorrent su server-NAS"},
    {{9100}, u"Stampa RAW / JetDirect"},
    {{9993}, u"ZeroTier One / API di controllo rete virtuale"},
    {{10001}, u"Servizio ausiliario Google Cast"},
    {{10101}, u"Google Cast Core / gRPC"},
    {{18555}, u"Possibile applicazione o container (rilevato su ZimaOS)"},
    {{32400}, u"Plex Media Server"},
    {{33885, 44815}, u"Servizio proprietario non identificato"},
    {{34107, 40213, 43541, 48131, 56687}, u"Porta dinamica ZimaOS / applicazione o container"},
    {{49152}, u"Servizio dinamico / Apple"},
    {{49154}, u"Apple-related (servizio dinamico non identificato)"},
    {{49664, 49665, 49666, 49667, 49668}, u"RPC dinamica Windows"},
    {{50481}, u"Servizio dinamico Apple / iPhone"},
    {{51413}, u"Transmission / traffico peer BitTorrent su server-NAS"},
    {{51636, 62742, 64397}, u"Servizio dinamico Apple"},
    {{55442, 55443, 55445}, u"Amazon Echo / Fire TV"},
    {{60000}, u"Servizio dinamico / privato"},
    {{62078}, u"Apple pairing / sincronizzazione"},
};

// Also keeps PortItemValue from overflowing: the value is at most 65535 before another digit is
// added, so it never exceeds 655359.
constexpr int32_t kMaxPort = 65535;

constexpr const char16_t* kUnknownPortText = u"Servizio proprietario / non identificato";

// Counts the used places across all rows. Adding or removing a port means updating the totals
// asserted below, which catches an accidental edit of the table.
constexpr int CountTablePorts() {
  int n = 0;
  for (const PortRow& row : kPortRows)
    for (int32_t p : row.ports) n += p > 0 ? 1 : 0;
  return n;
}
static_assert(std::size(kPortRows) == 78);
static_assert(CountTablePorts() == 109);

}  // namespace

// Gives the port at the start of one list item, or 0 when the item is not a port. "443" and "443
// (HTTPS)" both give 443, while "80abc", "0" and "70000" give 0.
int32_t PortItemValue(TextView item) {
  const Text t = Trim(item);
  size_t digits = 0;
  int32_t value = 0;
  while (digits < t.size() && t[digits] >= u'0' && t[digits] <= u'9') {
    value = value * 10 + (t[digits] - u'0');
    if (value > kMaxPort) return 0;
    ++digits;
  }
  if (digits == 0) return 0;
  // A summary item goes on with the blank and the parenthesised name of the port.
  if (digits < t.size()) {
    const TextView rest = TextView(t).substr(digits);
    // The item was trimmed, so a rest that starts with a blank still has a visible character after
    // it, and the index into the trimmed rest is valid.
    if (rest.size() < 2 || rest[0] != u' ' || Trim(rest)[0] != u'(') return 0;
  }
  return value;
}

// Splitting at commas also cuts names that contain one: the summary of port 111 breaks after
// "(Linux", and the piece " server NAS e servizi NFS))" starts with no digit and is dropped. A
// table text must therefore never have a comma followed by something that reads as a port. Order
// and duplicates are kept.
std::vector<int32_t> PortListPorts(TextView list) {
  std::vector<int32_t> ports;
  if (list.empty()) return ports;
  for (const Text& item : Split(list, u",")) {
    const int32_t port = PortItemValue(item);
    if (port > 0) ports.push_back(port);
  }
  return ports;
}

// Recognises the message stored in place of a list when no port was found; the test is
// case-sensitive.
bool IsNoPortText(TextView list) { return StartsWith(list, u"Nessuna"); }

namespace {

// std::to_string yields ASCII only, so widening it character by character is exact.
Text Decimal(int64_t v) {
  const std::string s = std::to_string(v);
  return Text(s.begin(), s.end());
}

// ---- Slot helpers --------------------------------------------------------------------------

bool IsOneOf(int32_t v, std::initializer_list<int32_t> values) {
  for (int32_t x : values)
    if (v == x) return true;
  return false;
}

// The shown text is derived from the description, so this must run after each change to it. It
// does not fall back to the rule description as ShownDescription does.
void RecomputeShown(DeviceTable& d, int32_t s) {
  d.DeviceDescriptionShown[s] = StripCategoryWords(d.DeviceDescription[s]);
}

// JoinDescription leaves out text the two sides share, so applying a rule again does not pile up
// its phrase.
void JoinPhrase(DeviceTable& d, int32_t s, TextView phrase) {
  d.DeviceDescription[s] = JoinDescription(d.DeviceDescription[s], phrase, kPhraseSeparator);
  RecomputeShown(d, s);
}

// Keeps the three system columns in agreement once a rule is sure enough to override what was
// assigned or scanned before.
void SetAllOs(DeviceTable& d, int32_t s, int32_t os) {
  d.DeviceOsAssigned[s] = os;
  d.DeviceOsScan[s] = os;
  d.DeviceOsFinal[s] = os;
}

constexpr std::initializer_list<int32_t> kAppleOs = {kOsIos, kOsMacos, kOsApple};

// Types that are never a camera: Apple device, smartphone, tablet, Mac mini, laptop, iMac,
// Apple TV.
constexpr std::initializer_list<int32_t> kNotCameraTypes = {
    kTypeApple, kTypeSmartphone, kTypeTablet, kTypeMacMini, kTypeLaptop, kTypeImac, kTypeAppleTv};
// Types vague enough to become the probable camera: none, many-product brand, generic Chinese,
// repeater or camera.
constexpr std::initializer_list<int32_t> kVagueTypes = {kTypeNone, kTypeMultiProductBrand,
                                                        kTypeChinese, kTypeRepeaterOrCamera};

// ApplyPort5000Rule and ApplyZimaServerRule withdraw this guess with RemoveDashItem, which
// compares whole items. Adding and removing must share this constant, and it must not contain " -
// ", which would split it in two.
constexpr const char16_t* kCameraGuess = u"Possibile IP-CAM / webcam [porta 5000]";

// Keywords of the port-5000 rule, in the order they are tested.
constexpr const char16_t* kMacMiniWords[] = {u"MAC MINI", u"MAC-MINI", u"MACMINI"};
// The word lists are in capitals because they are searched in upper-cased text.
constexpr const char16_t* kAppleHostWords[] = {u"MAC MINI", u"MAC-MINI", u"MACMINI", u"MACBOOK",
                                               u"IMAC",     u"IPHONE",   u"IPAD",    u"APPLE TV"};
constexpr const char16_t* kAppleDescriptionWords[] = {u"APPLE", u"MAC MINI", u"MACMINI", u"MACBOOK",
                                                      u"IMAC"};
constexpr const char16_t* kAppleModelWords[] = {u"AIRTUNES", u"MAC MINI", u"MACMINI",
                                                u"MACBOOK",  u"IMAC",     u"APPLETV"};
constexpr const char16_t* kNasHostWords[] = {u"DISKSTATION", u"SYNOLOGY", u"QNAP"};
// Words in a description that rule out a camera. None of them occurs in kCameraGuess, so a guess
// already written does not block the rule when it runs again.
constexpr const char16_t* kNotCameraDescriptionWords[] = {
    u"NAS SYNOLOGY", u"NAS QNAP",  u"NAS BUFFALO", u"SMARTPHONE", u"IPHONE",   u"IPAD",
    u"COMPUTER",     u"PC FISSO",  u"LAPTOP",      u"ROUTER",     u"MODEM",    u"STAMPANTE",
    u"FIRETV",       u"ALEXA",     u"CHROMECAST",  u"TELEVISORE"};
static_assert(std::size(kAppleHostWords) == 8 && std::size(kAppleModelWords) == 6);
static_assert(std::size(kNotCameraDescriptionWords) == 16);

// Case-sensitive substring test; callers pass text that has been through Upper.
template <size_t N>
bool ContainsAnyOf(TextView text, const char16_t* const (&words)[N]) {
  for (const char16_t* w : words)
    if (Contains(text, w)) return true;
  return false;
}

// "AFT" is short enough to turn up inside ordinary names, so these words are tried only once the
// vendor is known to be Amazon.
constexpr const char16_t* kFireTvHostWords[] = {u"AFT", u"FIRETV", u"FIRE TV", u"FIREOS", u"FIRE OS"};

}  // namespace

Text PortServiceName(int32_t port) {
  // Without this guard port 0 would match the unused places of the first row and be called "FTP".
  if (port > 0) {
    for (const PortRow& row : kPortRows)
      for (int32_t p : row.ports)
        if (p == port) return row.text;
  }
  return kUnknownPortText;
}

// "80,443" becomes "80 (HTTP), 443 (HTTPS)". A summary passed in again comes out the same, and a
// text with no readable port is returned unchanged.
Text PortsSummary(TextView list) {
  if (list.empty() || IsNoPortText(list)) return Text(list);
  Text out;
  for (int32_t port : PortListPorts(list)) {
    if (!out.empty()) out += u", ";
    out += Decimal(port) + u" (" + PortServiceName(port) + u")";
  }
  return out.empty() ? Text(list) : out;
}

// Works on bare lists and on summaries alike, since it compares parsed numbers: 80 is not found in
// "8080".
bool PortListHas(TextView list, int32_t port) {
  if (port <= 0) return false;
  const std::vector<int32_t> ports = PortListPorts(list);
  return std::find(ports.begin(), ports.end(), port) != ports.end();
}

void ApplyApplePortRule(int32_t s, TextView ports) {
  // The extender rule goes first; when it claims the slot, the Apple ports are not considered.
  if (ApplyTpLinkExtenderRule(s) == 1) return;
  DeviceTable& d = Devices();
  const bool randomised = IsLocallyAdministeredMac(d.DeviceMac[s]);
  // Port 62078 is enough by itself. Port 49152 is a common dynamic port and counts only together
  // with a randomised hardware address.
  if (!PortListHas(ports, 62078) && !(PortListHas(ports, 49152) && randomised)) return;
  const Text hosts = Upper(d.DeviceHostNames[s]);
  if (Contains(hosts, u"MODEM") || Contains(Upper(d.DeviceHttpServer[s]), u"AGHP")) return;
  // A fallback type for a device whose name says nothing; the host-name tests below replace it.
  // With a fixed address and no telling name the type stays as it was.
  if (randomised) d.DeviceType[s] = kTypePhoneOrTablet;
  const char16_t* phrase = u"iPhone/iPad";
  if (Contains(hosts, u"IPHONE")) {
    d.DeviceType[s] = kTypeSmartphone;
    phrase = u"smartphone Apple";
  } else if (Contains(hosts, u"IPAD")) {
    d.DeviceType[s] = kTypeTablet;
    phrase = u"iPad tablet";
  }
  // Takes out the general item first, so that a later, more precise phrase replaces it instead of
  // standing beside it.
  d.DeviceDescription[s] = RemoveDashItem(d.DeviceDescription[s], u"iPhone/iPad");
  JoinPhrase(d, s, phrase);
  SetAllOs(d, s, kOsIos);
}

// Does not look at the port list, so the caller must already know that port 6100 is open. It only
// narrows an undecided phone or tablet: the address must be randomised and both the assigned and
// final systems still "Android / iOS".
void ApplyAndroidPort6100Rule(int32_t s) {
  DeviceTable& d = Devices();
  if (!IsLocallyAdministeredMac(d.DeviceMac[s]) || d.DeviceType[s] != kTypePhoneOrTablet ||
      d.DeviceOsAssigned[s] != kOsAndroidOrIos || d.DeviceOsFinal[s] != kOsAndroidOrIos)
    return;
  d.DeviceType[s] = kTypeSmartphone;
  JoinPhrase(d, s, u"Possibile smartphone Android [porta 6100]");
  d.DeviceOsAssigned[s] = kOsAndroid;
  // Replaces a scan result that is empty, plain Android or undecided. A more definite one, such as
  // Linux (6), is kept.
  if (d.DeviceOsScan[s] < kOsAndroidLinux || d.DeviceOsScan[s] == kOsAndroidOrIos)
    d.DeviceOsScan[s] = kOsAndroid;
  d.DeviceOsFinal[s] = kOsAndroid;
}

void ApplyAmazonFireTvRule(int32_t s) {
  DeviceTable& d = Devices();
  // Both the vendor and a Fire TV mark in the model or host name are needed, since Amazon also
  // makes Echo devices.
  if (!VendorIs(d.DeviceVendor[s], VendorWord::kAmazon)) return;
  if (!Contains(Upper(d.DeviceModel[s]), u"AFT") &&
      !ContainsAnyOf(Upper(d.DeviceHostNames[s]), kFireTvHostWords))
    return;
  d.DeviceType[s] = kTypeFireTv;
  // Drops the two phrases that a Fire TV makes wrong or redundant before its own is joined.
  Text desc = RemoveDashItem(d.DeviceDescription[s], u"Amazon Echo / Alexa");
  d.DeviceDescription[s] = RemoveDashItem(desc, u"Televisore smart");
  JoinPhrase(d, s, u"FireTv Amazon");
  SetAllOs(d, s, kOsFireOs);
  // The trust file holds store keys (a host-name key for a randomised address).
  const Text key = DeviceKey(d.DeviceMac[s], d.DeviceHostNames[s]);
  if (!key.empty()) TrustListAdd(key);
}

// Port 5000 serves cameras, NAS units and Apple devices alike, so the rule adds a camera guess
// only when nothing points elsewhere, and withdraws it when there are signs of Apple. The caller
// must already know the port is open.
void ApplyPort5000Rule(int32_t s) {
  DeviceTable& d = Devices();
  const Text h = Upper(d.DeviceHostNames[s]);
  // Both description columns are searched because the shown one may hold words from the rule
  // description. The blank between joined fields stops a keyword from forming across their border.
  const Text desc = Upper(d.DeviceDescription[s] + u" " + d.DeviceDescriptionShown[s]);
  const Text m = Upper(d.DeviceModel[s] + u" " + d.DeviceHttpServer[s] + u" " + d.DeviceProbeNames[s]);

  const bool macMini = ContainsAnyOf(m, kMacMiniWords) || ContainsAnyOf(h, kMacMiniWords) ||
                       ContainsAnyOf(desc, kMacMiniWords) || Contains(m, u"MAC14,3");
  // Any single sign is enough, whether name, vendor, description or model; a recognised Mac mini
  // counts as Apple too.
  const bool apple = ContainsAnyOf(h, kAppleHostWords) || VendorIs(d.DeviceVendor[s], VendorWord::kApple) || macMini ||
                     ContainsAnyOf(desc, kAppleDescriptionWords) || ContainsAnyOf(m, kAppleModelWords);
  const int32_t type = d.DeviceType[s];
  const bool appleOs = IsOneOf(d.DeviceOsAssigned[s], kAppleOs) || IsOneOf(d.DeviceOsFinal[s], kAppleOs);

  if (!appleOs && !apple && !IsOneOf(type, kNotCameraTypes)) {
    // Signs of a NAS, computer, router, printer or TV end the rule with the slot untouched.
    if (Contains(h, u"ZIMAOS") || type == kTypeNas || VendorIs(d.DeviceVendor[s], VendorWord::kNasBrand) ||
        ContainsAnyOf(h, kNasHostWords) || ContainsAnyOf(desc, kNotCameraDescriptionWords))
      return;
    JoinPhrase(d, s, kCameraGuess);
    // The phrase is added in any case, but the type changes only when it was vague, so a specific
    // type is not lost to a guess.
    if (IsOneOf(type, kVagueTypes)) d.DeviceType[s] = kTypeWebcam;
    return;
  }
  // Reached by Apple devices and by the types that are never a camera. It removes a guess left by
  // an earlier call, made before the device was recognised.
  d.DeviceDescription[s] = RemoveDashItem(d.DeviceDescription[s], kCameraGuess);
  if (macMini) d.DeviceType[s] = kTypeMacMini;
  // With nothing left of its own the card shows the rule description, never the withdrawn guess.
  d.DeviceDescriptionShown[s] = ShownDescription(d.DeviceDescription[s], d.DeviceRuleDescription[s]);
}

// Returns 1 when the slot was rewritten, else 0. Port 7680 points to Windows and the vendor to HP;
// both are required.
int32_t ApplyHpDesktopRule(int32_t s, TextView ports) {
  if (!PortListHas(ports, 7680)) return 0;
  DeviceTable& d = Devices();
  if (!VendorIs(d.DeviceVendor[s], VendorWord::kHpDesktop)) return 0;
  d.DeviceType[s] = kTypeHpDesktop;
  SetAllOs(d, s, kOsWindows);
  // Replaces the whole description instead of joining, so earlier phrases are dropped, and the
  // shown column is set by hand because RecomputeShown is not called.
  d.DeviceDescription[s] = u"PC fisso/NUC HP";
  d.DeviceDescriptionShown[s] = u"PC fisso/NUC HP";
  return 1;
}

// Adds " (Opened)" to each Sonoff item and leaves other items as they are, apart from trimming and
// dropping empty ones. "Sonoff switch [eWeLink]" becomes "Sonoff switch (Opened) [eWeLink]", and
// an item without the tag gets the mark at its end.
Text MarkSonoffOpened(TextView description) {
  const Text trimmed = Trim(description);
  if (trimmed.empty()) return Text();
  std::vector<Text> kept;
  for (const Text& raw : Split(trimmed, kPhraseSeparator)) {
    Text item = Trim(raw);
    if (item.empty() || item == u"-") continue;
    const Text upper = Upper(item);
    // An item already marked is skipped, so repeated calls do not add the mark twice.
    if (Contains(upper, u"SONOFF") && !Contains(upper, u"(OPENED)")) {
      // The tag is found in any case ("[eWeLink]" too); " (Opened)" goes before it.
      const int at = Position(upper, u"[EWELINK]");
      // Position counts from 1 and gives 0 for no match, in which case this wraps to a huge value;
      // tag may be used only after the test for 0. The place found in the upper-cased copy is used
      // in item, so both must have the same length.
      const size_t tag = static_cast<size_t>(at) - 1;
      if (at == 0) {
        item += u" (Opened)";
      } else if (tag > 0 && item[tag - 1] == u' ') {
        item.insert(tag - 1, u" (Opened)");
      } else {
        item.insert(tag, tag > 0 ? u" (Opened) " : u"(Opened) ");
      }
    }
    kept.push_back(std::move(item));
  }
  return Join(kept, kPhraseSeparator);
}

void ApplyEspressifRule(int32_t s) {
  DeviceTable& d = Devices();
  if (!VendorIs(d.DeviceVendor[s], VendorWord::kEspressif)) return;
  d.DeviceRuleDescription[s] = MarkSonoffOpened(d.DeviceRuleDescription[s]);
  d.DeviceDescription[s] = MarkSonoffOpened(d.DeviceDescription[s]);
  // Shows the description, or the rule description when it is blank, without the category clean-up
  // that RecomputeShown applies.
  d.DeviceDescriptionShown[s] =
      Trim(d.DeviceDescription[s]).empty() ? d.DeviceRuleDescription[s] : d.DeviceDescription[s];
}

void ApplyZimaServerRule(int32_t s) {
  DeviceTable& d = Devices();
  if (!IsZimaRealServer(d.DeviceIp[s], d.DeviceHostNames[s], d.DevicePorts[s])) return;
  d.DeviceType[s] = kTypeDesktop;
  // A ZimaOS server may have been given the camera guess for port 5000. JoinPhrase then refreshes
  // the shown text for this removal as well.
  d.DeviceDescription[s] = RemoveDashItem(d.DeviceDescription[s], kCameraGuess);
  JoinPhrase(d, s, u"Server ZimaOS (macchina reale)");
}

void ApplyTpLinkBe3600Rule(int32_t s) {
  DeviceTable& d = Devices();
  if (!VendorIs(d.DeviceVendor[s], VendorWord::kTpLink)) return;
  // The mark may stand in either the host name or the model, so both are searched at once.
  if (!Contains(Upper(d.DeviceHostNames[s] + u" " + d.DeviceModel[s]), u"BE3600")) return;
  d.DeviceType[s] = kTypeAccessPoint;
  JoinPhrase(d, s, u"Router TP-Link BE3600");
}

void ApplySshBannerRule(int32_t s, TextView banner) {
  if (s < 0 || s >= MaxDevices || banner.empty()) return;
  DeviceTable& d = Devices();
  const Text upper = Upper(banner);
  Text entry(banner);
  // Tested before OpenSSH because a Debian banner usually names both: "SSH-2.0-OpenSSH_9.2p1
  // Debian-2" must set the system, while a plain OpenSSH banner only gets a label.
  if (Contains(upper, u"DEBIAN")) {
    entry = u"Debian Linux [SSH] " + entry;
    d.DeviceOsScan[s] = d.DeviceOsAssigned[s] = d.DeviceOsFinal[s] = kOsDebian;
  } else if (Contains(upper, u"OPENSSH") || Contains(upper, u"SSH-")) {
    entry = u"SSH: " + entry;
  }
  // The entry joins the probe names, which ApplyPort5000Rule searches along with the model, so
  // banner text can affect that rule.
  d.DeviceProbeNames[s] = MergeUniqueList(d.DeviceProbeNames[s], entry);
}

// Lists the ports found by the full scan but absent from the standard one: "22,80" against "80
// (HTTP)" gives "22 (SSH (Linux Remote))". The result is empty when the full scan found none or
// added nothing.
Text PortsAddedByFullScan(TextView full, TextView standard) {
  if (full.empty() || StartsWith(full, u"Nessuna")) return {};
  std::vector<Text> kept;
  for (int32_t port : PortListPorts(full))
    if (!PortListHas(standard, port)) kept.push_back(AsciiText(std::to_string(port).c_str()));
  if (kept.empty()) return {};
  return PortsSummary(Join(kept, u","));
}

}  // namespace tarvolis
