#include "probes/multicast_discovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "probes/byte_reader.h"
#include "probes/dns_message.h"
#include "probes/engine_core.h"
#include "probes/net_socket.h"
#include "probes/ssdp.h"

namespace tarvolis {

const char* const kMdnsServiceTypes[kMdnsServiceTypeCount] = {
    "_services._dns-sd._udp.local", "_amzn-wplay._tcp.local",  "_amazonecho-remote._tcp.local",
    "_googlecast._tcp.local",       "_airplay._tcp.local",     "_raop._tcp.local",
    "_companion-link._tcp.local",   "_apple-mobdev2._tcp.local", "_rdlink._tcp.local",
    "_touch-able._tcp.local",       "_sleep-proxy._udp.local", "_airdrop._tcp.local",
    "_device-info._tcp.local",      "_hap._tcp.local",         "_spotify-connect._tcp.local",
    "_workstation._tcp.local",      "_smb._tcp.local",         "_printer._tcp.local",
    "_ipp._tcp.local",              "_pdl-datastream._tcp.local", "_http._tcp.local",
    "_ssh._tcp.local",              "_sonos._tcp.local",       "_shelly._tcp.local",
    "_esphomelib._tcp.local",       "_miio._udp.local",        "_tuya._tcp.local",
    "_nvstream._tcp.local",         "_ewelink._tcp.local",
};

bool SendDatagram(int fd, uint32_t ip, uint16_t port, const void* data, size_t n) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = ip;
  ssize_t sent;
  do {
    sent = sendto(fd, data, n, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(n);
}

long ReceiveDatagram(int fd, int waitMs, void* buf, size_t size, uint32_t* sender) {
  if (waitMs > 0 && PollUntil(fd, POLLIN, Deadline(waitMs)) <= 0) return -1;
  sockaddr_in from{};
  socklen_t fromLen = sizeof from;
  ssize_t n;
  do {
    // MSG_TRUNC: the real length, so a cut datagram is recognised.
    n = recvfrom(fd, buf, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLen);
  } while (n < 0 && errno == EINTR);
  if (n < 0 || from.sin_family != AF_INET) return -1;
  *sender = from.sin_addr.s_addr;
  return static_cast<long>(n);
}

namespace {

constexpr int kMaxRecords = 200;
constexpr int kMaxEntries = 24;

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Decodes the name at offset; true only for a well-formed name whose inline part ends at or
// before limit (the end of its record, or of the message). *next is the offset behind it.
bool DecodeName(const unsigned char* msg, int32_t len, size_t offset, size_t limit, char* out,
                int32_t size, size_t* next) {
  const int end = DecodeDnsName(msg, len, static_cast<int32_t>(offset), out, size);
  if (end < 0 || static_cast<size_t>(end) > limit) return false;
  *next = static_cast<size_t>(end);
  return true;
}

// The decimal value at the start of s (at most 9 digits, so it cannot overflow).
int32_t DecimalPrefix(std::string_view s) {
  int32_t v = 0;
  for (size_t i = 0; i < s.size() && i < 9 && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

struct ReplyState {
  char friendly[256] = {};
  bool friendlyFound = false;
  char model[256] = {};
  bool modelFound = false;
  bool apple = false;
  int32_t darwin = 0;
  struct AEntry {
    char owner[128];
    uint32_t ip;
  } a[kMaxEntries];
  int aCount = 0;
  struct SrvEntry {
    char instance[256];
    char target[128];
  } srv[kMaxEntries];
  int srvCount = 0;
};

void ReadTxtStrings(ByteReader rd, ReplyState& st) {
  uint8_t n = 0;
  while (rd.U8(n) && n != 0) {
    std::string_view s;
    if (!rd.View(s, n)) break;
    if (!st.friendlyFound && (StartsWith(s, "n=") || StartsWith(s, "fn="))) {
      CopyBounded(s.substr(s.find('=') + 1), st.friendly, sizeof st.friendly);
      st.friendlyFound = true;
    } else if (StartsWith(s, "osxvers=")) {
      st.darwin = DecimalPrefix(s.substr(8));
      st.apple = true;
    } else if (StartsWith(s, "rpMd=")) {
      st.apple = true;
      if (!st.modelFound) {
        CopyBounded(s.substr(5), st.model, sizeof st.model);
        st.modelFound = true;
      }
    } else if (!st.modelFound && (StartsWith(s, "md=") || StartsWith(s, "model=") ||
                                  StartsWith(s, "am=") || StartsWith(s, "ty="))) {
      CopyBounded(s.substr(s.find('=') + 1), st.model, sizeof st.model);
      st.modelFound = true;
    }
  }
}

void ReadRecord(const unsigned char* msg, int32_t len, std::string_view owner, uint16_t type,
                size_t dataStart, size_t dataEnd, uint32_t sender, ReplyState& st) {
  static constexpr std::string_view kAppleServices[] = {"_companion-link", "_rdlink", "_sleep-proxy",
                                                        "_airdrop", "_apple-mobdev", "_touch-able"};
  for (std::string_view svc : kAppleServices)
    if (owner.find(svc) != std::string_view::npos) st.apple = true;

  const size_t dataLen = dataEnd - dataStart;
  char label[256];
  if (type == kDnsTypeA && dataLen == 4) {
    uint32_t ip;
    std::memcpy(&ip, msg + dataStart, 4);
    CopyBounded(FirstLabel(owner), label, sizeof label);
    StoreHostName(ip, label, kNameMdnsA);
    if (st.aCount < kMaxEntries) {
      CopyBounded(owner, st.a[st.aCount].owner, sizeof st.a[0].owner);
      st.a[st.aCount++].ip = ip;
    }
  } else if (type == kDnsTypeSrv && dataLen > 6) {
    char target[128];
    size_t next;
    if (DecodeName(msg, len, dataStart + 6, dataEnd, target, sizeof target, &next) &&
        st.srvCount < kMaxEntries) {
      CopyBounded(FirstLabel(owner), st.srv[st.srvCount].instance, sizeof st.srv[0].instance);
      CopyBounded(target, st.srv[st.srvCount++].target, sizeof st.srv[0].target);
    }
  } else if (type == kDnsTypeTxt && dataLen > 2) {
    ReadTxtStrings(ByteReader(msg, dataEnd, dataStart), st);
  } else if (type == kDnsTypePtr && dataLen >= 1) {
    char target[256];
    size_t next;
    if (!DecodeName(msg, len, dataStart, dataEnd, target, sizeof target, &next)) return;
    CopyBounded(FirstLabel(target), label, sizeof label);
    uint32_t ip;
    const bool reverse = owner.find("in-addr.arpa") != std::string_view::npos ||
                         owner.find("IN-ADDR.ARPA") != std::string_view::npos;
    if (reverse && ParseReverseNamePrefix(owner, &ip)) {
      StoreHostName(ip, label, kNameReversePtrMulticast);
    } else if (StartsWith(owner, "_") && sender != 0) {
      StoreHostName(sender, label, kNameDnsSdInstance);
    }
  }
}

}  // namespace

bool ReceiveMdnsReply(int fd, int waitMs, uint32_t skipSender) {
  unsigned char buf[4096];
  uint32_t sender = 0;
  const long n = ReceiveDatagram(fd, waitMs, buf, sizeof buf, &sender);
  if (n < 0) return false;
  if (n <= static_cast<long>(sizeof buf) && (skipSender == 0 || sender != skipSender))
    ParseMdnsReply(buf, static_cast<int32_t>(n), sender);
  return true;
}

}  // namespace tarvolis

using namespace tarvolis;

extern "C" {

void ParseMdnsReply(const unsigned char* msg, int32_t len, uint32_t senderIp) {
  if (!msg || len <= 11) return;
  const size_t size = static_cast<size_t>(len);
  ByteReader r(msg, size);
  uint16_t id, flags, qd, an, ns, ar;
  r.U16be(id);
  r.U16be(flags);
  r.U16be(qd);
  r.U16be(an);
  r.U16be(ns);
  r.U16be(ar);
  if (!r.ok() || !(flags & 0x8000)) return;
  int records = std::min(an + ns + ar, kMaxRecords);
  if (records == 0) return;

  char name[128];
  size_t pos = r.pos();
  for (unsigned q = 0; q < qd; ++q) {
    size_t next;
    if (!DecodeName(msg, len, pos, size, name, sizeof name, &next) || next + 4 > size) return;
    pos = next + 4;
  }

  ReplyState st;
  for (; records > 0 && pos < size; --records) {
    size_t next;
    if (!DecodeName(msg, len, pos, size, name, sizeof name, &next) || size - next < 10) break;
    ByteReader fixed(msg, size, next);
    uint16_t type, cls, dataLen;
    uint32_t ttl;
    fixed.U16be(type);
    fixed.U16be(cls);
    fixed.U32be(ttl);
    fixed.U16be(dataLen);
    const size_t dataStart = fixed.pos();
    if (!fixed.Skip(dataLen)) break;
    ReadRecord(msg, len, name, type, dataStart, fixed.pos(), senderIp, st);
    pos = fixed.pos();
  }

  for (int i = 0; i < st.srvCount; ++i) {
    bool matched = false;
    for (int k = 0; k < st.aCount; ++k) {
      if (!EqualNoCase(st.srv[i].target, st.a[k].owner)) continue;
      matched = true;
      StoreHostName(st.a[k].ip, st.srv[i].instance, kNameMdnsSrvWithA);
      if (st.modelFound) AddHostInfoText(st.a[k].ip, st.model);
    }
    if (!matched && senderIp != 0) StoreHostName(senderIp, st.srv[i].instance, kNameMdnsA);
  }
  if (senderIp != 0) {
    if (st.friendlyFound) StoreHostName(senderIp, st.friendly, kNameMdnsTxt);
    if (st.modelFound) AddHostInfoText(senderIp, st.model);
  }
  if (st.apple || st.darwin != 0) {
    const uint32_t appleFlag = st.apple ? uint32_t{kHostFlagAppleServices} : 0u;
    if (senderIp != 0) AddHostInfoFlags(senderIp, appleFlag, st.darwin);
    for (int k = 0; k < st.aCount; ++k) AddHostInfoFlags(st.a[k].ip, appleFlag, st.darwin);
  }
}

int32_t MdnsBrowse(int32_t ms) {
  SocketFd fd = OpenInetSocket(SOCK_DGRAM);
  if (!fd.valid()) return 0;
  const int on = 1;
  setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(kMdnsPort);
  if (bind(fd.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    local.sin_port = 0;
    bind(fd.get(), reinterpret_cast<sockaddr*>(&local), sizeof local);
  }
  JoinMdnsGroup(fd.get());

  // The queries are the same every burst: built once.
  unsigned char queries[kMdnsServiceTypeCount][128];
  int32_t lengths[kMdnsServiceTypeCount];
  for (int i = 0; i < kMdnsServiceTypeCount; ++i)
    lengths[i] = BuildMdnsQuery(kMdnsServiceTypes[i], 0, queries[i], sizeof queries[i]);

  const Deadline end(std::max<int32_t>(ms, 1200));
  const uint32_t group = htonl(kMdnsGroup);
  const uint32_t self = EngineLocalIp();
  bool burstSent = false;
  uint64_t burstEnd = 0;
  while (!end.Passed()) {
    if (!burstSent || EngineNowMs() - burstEnd >= 1200) {
      for (int i = 0; i < kMdnsServiceTypeCount; ++i) {
        SendDatagram(fd.get(), group, kMdnsPort, queries[i], static_cast<size_t>(lengths[i]));
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
      }
      burstSent = true;
      burstEnd = EngineNowMs();
    }
    // A flood of datagrams must not hold the browse past its end.
    bool got = ReceiveMdnsReply(fd.get(), std::min(80, end.RemainingMs()), self);
    while (got && !end.Passed()) got = ReceiveMdnsReply(fd.get(), 0, self);
  }
  return HostInfoCount();
}

int32_t MdnsSweepList(char* out, int32_t size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  int32_t count = 0;
  MdnsBrowse(2200);
  static thread_local uint32_t addresses[kHostInfoCapacity];
  const int32_t n = CopyHostInfoAddresses(addresses, kHostInfoCapacity);
  char text[16];
  for (int32_t i = 0; i < n; ++i) {
    FormatIpv4(addresses[i], text);
    AppendCsvUnique(out, size, text, &count);
  }
  return count;
}

int32_t WsDiscoveryProbe(char* out, int32_t size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  int32_t count = 0;
  SocketFd fd = OpenInetSocket(SOCK_DGRAM);
  if (!fd.valid()) return 0;
  const uint32_t self = EngineLocalIp();
  if (EngineLocalIpValid()) {
    in_addr iface{};
    iface.s_addr = self;
    setsockopt(fd.get(), IPPROTO_IP, IP_MULTICAST_IF, &iface, sizeof iface);
    const unsigned char ttl = 4;
    setsockopt(fd.get(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
  }
  SendDatagram(fd.get(), htonl(kSsdpWsdGroup), kWsDiscoveryPort, kWsdProbe.data(), kWsdProbe.size());
  const Deadline end(900);
  unsigned char buf[2047];
  char text[16];
  while (!end.Passed()) {
    uint32_t sender = 0;
    // Only the sender counts, so a cut answer counts too.
    long n = ReceiveDatagram(fd.get(), std::min(100, end.RemainingMs()), buf, sizeof buf, &sender);
    while (n >= 0) {
      if (sender != self) {
        FormatIpv4(sender, text);
        AppendCsvUnique(out, size, text, &count);
      }
      n = end.Passed() ? -1 : ReceiveDatagram(fd.get(), 0, buf, sizeof buf, &sender);
    }
  }
  return count;
}

int ProbeSsdpUpnp(const char* ip, char* outName) {
  if (!outName) return 0;
  outName[0] = 0;
  uint32_t host = 0;
  if (!ParseIpv4(ip, &host)) return 0;
  SocketFd fd = OpenInetSocket(SOCK_DGRAM);
  if (!fd.valid()) return 0;
  char search[256];
  const size_t searchLen = FormatSsdpSearch(ip, search, sizeof search);
  if (searchLen == 0 || !SendDatagram(fd.get(), host, kSsdpPort, search, searchLen)) return 0;
  const Deadline window(700);

  // A device repeats its location in every reply: each distinct description is fetched once. A
  // fetch starts only inside the window, so the call lasts at most the window plus one fetch.
  constexpr int kMaxFetches = 4;
  char fetched[kMaxFetches][sizeof SsdpLocation::path + 8];
  int fetchedCount = 0;
  char buf[2048];
  char lower[2048];
  static thread_local char response[kHttpGetBufferSize];
  while (!window.Passed()) {
    uint32_t sender = 0;
    const long got = ReceiveDatagram(fd.get(), std::min(100, window.RemainingMs()), buf, 2047, &sender);
    if (got <= 0 || got > 2047 || sender != host) continue;
    const size_t n = static_cast<size_t>(got);
    for (size_t i = 0; i < n; ++i)
      lower[i] = buf[i] >= 'A' && buf[i] <= 'Z' ? static_cast<char>(buf[i] + 32) : buf[i];
    const std::string_view reply(buf, n);

    SsdpLocation loc;
    uint32_t locHost = 0;
    // The description is fetched only from the host that answered, never from an address it names.
    if (ParseSsdpLocation(reply, &loc) && ParseIpv4(loc.host, &locHost) && locHost == host) {
      char key[sizeof fetched[0]];
      std::snprintf(key, sizeof key, "%d%s", loc.port, loc.path);
      bool seen = false;
      for (int i = 0; i < fetchedCount; ++i) seen = seen || std::strcmp(fetched[i], key) == 0;
      if (!seen && fetchedCount < kMaxFetches) {
        std::memcpy(fetched[fetchedCount++], key, sizeof key);
        if (HttpGet(ip, loc.port, loc.path, response, 700) > 0) {
          UpnpDescription desc;
          ReadUpnpDescription(response, &desc);
          if (desc.modelName[0]) AddHostInfoText(host, desc.modelName);
          if (desc.friendlyName[0]) {
            CopyBounded(desc.friendlyName, outName, 256);
            StoreHostName(host, outName, kNameUpnpFriendly);
            return 1;
          }
        }
      }
    }
    if (const char* cls = SsdpKeywordClass(std::string_view(lower, n))) {
      CopyBounded(cls, outName, 256);
      StoreHostName(host, outName, kNameSsdpKeyword);
      return 1;
    }
  }
  return 0;
}

}  // extern "C"
