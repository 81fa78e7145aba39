#include "probes/os_guess.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "probes/engine_core.h"
#include "probes/host_names.h"
#include "probes/icmp.h"
#include "probes/net_socket.h"

namespace tarvolis {
namespace {

constexpr int kPortTestMs = 120;
constexpr int kSlowPortTestMs = 200;
constexpr int kEchoMs = 600;
constexpr size_t kTextCut = 255;

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (text.find(w) != std::string_view::npos) return true;
  return false;
}

std::string LowerCut(const char* text) {
  std::string s;
  if (!text) return s;
  for (size_t i = 0; i < kTextCut && text[i]; ++i) {
    const char c = text[i];
    s.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  }
  return s;
}

// The derived facts the rules test.
struct Derived {
  const OsObservations& o;
  bool ttlLow = false, ttlHigh = false, ttlMid = false;
  bool ios = false, apple = false, androidName = false, amazonName = false, iotName = false;
};

Derived Derive(const OsObservations& o) {
  const bool reply = o.ttl >= 0;
  Derived d{o};
  d.ttlLow = reply && o.ttl >= 32 && o.ttl <= 80;
  d.ttlHigh = reply && o.ttl > 160;
  d.ttlMid = reply && o.ttl >= 96 && o.ttl <= 160;
  d.ios = o.iosPort || ContainsAny(o.info, {"iphone", "ipad", "ipod"});
  d.apple =
      o.appleFlag ||
      ContainsAny(o.info, {"macbook", "macmini", "macpro", "imac", "appletv", "homepod"}) ||
      ContainsAny(o.name, {"iphone", "ipad", "macbook", "imac", "appletv", "airport", "homepod",
                           "macmini", "mac mini", "mac-mini", "mac pro", "macpro"});
  d.androidName = ContainsAny(o.name, {"android"});
  d.amazonName =
      ContainsAny(o.name, {"amazon", "alexa", "echo", "firetv", "fire os", "fireos", "aft"});
  d.iotName = ContainsAny(
      o.name, {"shelly", "tasmota", "esp", "sonoff", "tuya", "ewelink", "athom", "shellyplus"});
  return d;
}

bool MacOsVersionKnown(const Derived& d) {
  return d.apple && d.o.darwinVersion >= 20 && d.o.darwinVersion <= 59;
}

struct OsRule {
  bool (*holds)(const Derived&);
  OsGuessLabel label;
};

// Tried in order; the first rule that holds gives the label.
constexpr OsRule kOsRules[] = {
    {[](const Derived& d) { return d.o.smb && (d.o.nfs || d.o.ssh); },
     OsGuessLabel::kLinuxNasSamba},
    {[](const Derived& d) { return d.ios; }, OsGuessLabel::kAppleIos},
    {[](const Derived& d) { return d.o.dns && d.ttlHigh; }, OsGuessLabel::kRouterGateway},
    {[](const Derived& d) { return d.o.printer; }, OsGuessLabel::kPrinterRouter},
    {[](const Derived& d) { return d.o.amazonPorts || (d.amazonName && !d.o.smb); },
     OsGuessLabel::kAndroidAmazon},
    {[](const Derived& d) { return d.o.cast; }, OsGuessLabel::kGoogleCast},
    {[](const Derived& d) { return d.o.adb || d.androidName; }, OsGuessLabel::kAndroid},
    {MacOsVersionKnown, OsGuessLabel::kAppleMacOsVersion},
    {[](const Derived& d) { return d.apple && d.o.appleFlag; }, OsGuessLabel::kAppleMacOs},
    {[](const Derived& d) { return d.apple; }, OsGuessLabel::kAppleIosOrMacOs},
    {[](const Derived& d) { return d.iotName; }, OsGuessLabel::kIotFirmware},
    {[](const Derived& d) { return d.o.smb && d.ttlLow; }, OsGuessLabel::kLinuxNasSamba},
    {[](const Derived& d) { return d.o.smb; }, OsGuessLabel::kWindows},
    {[](const Derived& d) { return d.ttlMid; }, OsGuessLabel::kWindows},
    {[](const Derived& d) { return d.o.ssh; }, OsGuessLabel::kLinuxUnix},
    {[](const Derived& d) { return d.o.netbiosName && d.o.nfs; }, OsGuessLabel::kLinuxUnix},
    {[](const Derived& d) { return d.o.netbiosName; }, OsGuessLabel::kWindows},
    {[](const Derived& d) { return d.o.nfs; }, OsGuessLabel::kLinuxUnix},
    {[](const Derived& d) { return d.ttlHigh; }, OsGuessLabel::kEmbedded},
};
static_assert(std::size(kOsRules) == 19);

int DefaultEchoTtl(const char* ip) {
  uint32_t addr = 0;
  if (!ParseIpv4(ip, &addr)) return -1;
  unsigned char payload[32];
  std::memset(payload, 'A', sizeof payload);
  IcmpEchoReply reply;
  if (!IcmpEcho(addr, payload, sizeof payload, kEchoMs, &reply)) return -1;
  return reply.ttl;
}

void CopyLabel(const std::string& label, char* out, int32_t size) {
  if (!out || size <= 0) return;
  const size_t n = std::min(label.size(), static_cast<size_t>(size) - 1);
  std::memcpy(out, label.data(), n);
  out[n] = 0;
}

}  // namespace

std::string OsGuessFromObservations(const OsObservations& facts) {
  const Derived d = Derive(facts);
  OsGuessLabel label = OsGuessLabel::kLinuxOrAndroid;
  for (const OsRule& rule : kOsRules) {
    if (rule.holds(d)) {
      label = rule.label;
      break;
    }
  }
  const char* text = kOsGuessLabelTexts[static_cast<int>(label)];
  if (label != OsGuessLabel::kAppleMacOsVersion) return text;
  char formatted[64];
  std::snprintf(formatted, sizeof formatted, text, facts.darwinVersion - 9);
  return formatted;
}

const OsGuessNet& DefaultOsGuessNet() {
  static const OsGuessNet net{&::TcpConnectTest, &DefaultEchoTtl, &::ResolveHostName};
  return net;
}

OsObservations ObserveOs(const OsGuessNet& net, const char* ip, const char* name) {
  OsObservations o;
  auto open = [&](int port) { return net.tcpConnectTest(ip, port, kPortTestMs) == 1; };
  o.smb = open(445) || open(135) || open(139);
  o.ssh = open(22);
  o.adb = net.tcpConnectTest(ip, 5555, kSlowPortTestMs) == 1;
  o.cast = open(8009);
  o.amazonPorts = open(4070) && open(55443);
  o.printer = open(9100) || open(631);
  o.nfs = open(2049) || open(111);
  o.dns = open(53);
  o.iosPort = net.tcpConnectTest(ip, 62078, kSlowPortTestMs) == 1;

  uint32_t addr = 0;
  THostInfo record;
  if (ParseIpv4(ip, &addr) && CopyHostInfo(addr, &record)) {
    o.netbiosName = record.priority == kNameNetbios;
    o.appleFlag = (record.flags & kHostFlagAppleServices) != 0;
    o.darwinVersion = record.darwinVersion;
  }
  o.ttl = net.echoTtl(ip);
  char info[256];
  if (GetHostInfoText(ip, info, sizeof info) == 1) o.info = LowerCut(info);
  o.name = LowerCut(name);
  return o;
}

int GuessOsWith(const OsGuessNet& net, const char* ip, const char* name, char* out, int32_t size) {
  CopyLabel(OsGuessFromObservations(ObserveOs(net, ip, name)), out, size);
  return 1;
}

int GuessOsForIpWith(const OsGuessNet& net, const char* ip, char* out, int32_t size) {
  uint32_t addr = 0;
  THostInfo record;
  if (ParseIpv4(ip, &addr) && CopyHostInfo(addr, &record) && record.priority != 0) {
    record.name[sizeof record.name - 1] = 0;
    return GuessOsWith(net, ip, record.name, out, size);
  }
  char names[256] = {};
  net.resolveHostName(ip, names, sizeof names);
  names[sizeof names - 1] = 0;
  return GuessOsWith(net, ip, names, out, size);
}

}  // namespace tarvolis

extern "C" {

int GuessOs(const char* ip, const char* name, char* out, int32_t size) {
  return tarvolis::GuessOsWith(tarvolis::DefaultOsGuessNet(), ip, name, out, size);
}

int GuessOsForIp(const char* ip, char* out, int32_t size) {
  return tarvolis::GuessOsForIpWith(tarvolis::DefaultOsGuessNet(), ip, out, size);
}

}  // extern "C"
