#include "probes/engine_core.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "probes/arp.h"
#include "probes/byte_reader.h"
#include "probes/net_socket.h"

namespace tarvolis {
namespace {

// Any public unicast address will do: the UDP connect only asks the routing table.
constexpr const char* kPublicResolver = "9.9.9.9";
constexpr int kFullScanStopWaitMs = 5000;

std::atomic<bool> g_ready{false};
std::atomic<uint32_t> g_localIp{0};
std::atomic<FullScanStopHook> g_fullScanStop{nullptr};

std::mutex g_hostInfoLock;  // guards g_hostInfo and writes of g_hostInfoCount
THostInfo g_hostInfo[kHostInfoCapacity];
std::atomic<int32_t> g_hostInfoCount{0};

std::mutex g_activityLock;  // guards g_activity and the stall record
TProbeActivity g_activity[kProbeActivitySlots];
struct StallRecord {
  char stepText[80];
  char hostTag[32];
  uint64_t tick;  // 0 = none yet
};
StallRecord g_lastStall;

// Copies at most max characters of src into dst (capacity max+1), always terminated.
void CopyBounded(char* dst, size_t max, const char* src) {
  size_t n = 0;
  if (src)
    while (n < max && src[n]) ++n;
  if (n) std::memcpy(dst, src, n);
  dst[n] = 0;
}

// Copies src into a caller buffer of size bytes.
void CopyOut(char* out, int32_t size, const char* src) {
  if (out && size > 0) CopyBounded(out, static_cast<size_t>(size) - 1, src);
}

void ClearOut(char* out, int32_t size) {
  if (out && size > 0) out[0] = 0;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

uint32_t CurrentThreadId() { return static_cast<uint32_t>(gettid()); }

// Index of the first record of ip, or -1. Caller holds g_hostInfoLock.
int FindHostLocked(uint32_t ip) {
  const int32_t n = g_hostInfoCount.load(std::memory_order_relaxed);
  for (int32_t i = 0; i < n; ++i)
    if (g_hostInfo[i].ip == ip) return i;
  return -1;
}

// Appends a fresh record for ip; nullptr when the table is full. Caller holds g_hostInfoLock.
THostInfo* AppendHostLocked(uint32_t ip) {
  const int32_t n = g_hostInfoCount.load(std::memory_order_relaxed);
  if (n >= kHostInfoCapacity) return nullptr;
  THostInfo* r = &g_hostInfo[n];
  std::memset(r, 0, sizeof *r);
  r->ip = ip;
  g_hostInfoCount.store(n + 1, std::memory_order_release);
  return r;
}

bool UsableKey(uint32_t ip) { return ip != 0 && ip != 0xffffffffu; }

// The calling thread's active slot, or -1. Caller holds g_activityLock.
int FindOwnSlotLocked(uint32_t tid) {
  for (int i = 0; i < kProbeActivitySlots; ++i)
    if (g_activity[i].active && g_activity[i].threadId == tid) return i;
  return -1;
}

int32_t AgeMs(uint64_t since) {
  const uint64_t now = EngineNowMs();
  const uint64_t age = now > since ? now - since : 0;
  return age > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(age);
}

// Reduced form of AppendInfoUnique: blanks, "-", "." and "_" dropped, lower-cased, at most 255
// characters of the input looked at.
size_t ReduceInfo(std::string_view s, char* out) {
  size_t n = 0;
  for (size_t i = 0; i < s.size() && i < 255; ++i) {
    const char c = s[i];
    if (c == ' ' || c == '-' || c == '.' || c == '_') continue;
    out[n++] = LowerAscii(c);
  }
  out[n] = 0;
  return n;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

void LowerCopy(const char* src, size_t max, char* dst) {
  size_t n = 0;
  for (; src && n < max && src[n]; ++n) dst[n] = LowerAscii(src[n]);
  dst[n] = 0;
}

}  // namespace

uint32_t EngineLocalIp() { return g_localIp.load(std::memory_order_acquire); }

bool EngineLocalIpValid() {
  const uint32_t ip = EngineLocalIp();
  return ip != 0 && ip != 0xffffffffu;
}

void SetFullScanStopHook(FullScanStopHook hook) { g_fullScanStop.store(hook); }

bool CopyHostInfo(uint32_t ip, THostInfo* out) {
  if (!g_ready.load() || !out) return false;
  std::lock_guard lock(g_hostInfoLock);
  const int i = FindHostLocked(ip);
  if (i < 0) return false;
  *out = g_hostInfo[i];
  return true;
}

int32_t HostInfoCount() { return g_hostInfoCount.load(std::memory_order_acquire); }

int32_t CopyHostInfoAddresses(uint32_t* out, int32_t max) {
  if (!g_ready.load() || !out || max <= 0) return 0;
  std::lock_guard lock(g_hostInfoLock);
  const int32_t n = std::min(g_hostInfoCount.load(std::memory_order_relaxed), max);
  for (int32_t i = 0; i < n; ++i) out[i] = g_hostInfo[i].ip;
  return n;
}

void ResetEngineTablesForTest() {
  {
    std::lock_guard lock(g_hostInfoLock);
    std::memset(g_hostInfo, 0, sizeof g_hostInfo);
    g_hostInfoCount.store(0);
  }
  {
    std::lock_guard lock(g_activityLock);
    std::memset(g_activity, 0, sizeof g_activity);
    std::memset(&g_lastStall, 0, sizeof g_lastStall);
  }
  g_ready.store(true, std::memory_order_release);
}

}  // namespace tarvolis

using namespace tarvolis;

extern "C" {

// ---- Life -------------------------------------------------------------------------------------

uint32_t ProbeEngineInit(void) {
  // A peer closing early must fail a send, not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
  static std::once_flag once;
  std::call_once(once, [] {
    std::lock_guard lock(g_activityLock);
    std::memset(g_activity, 0, sizeof g_activity);
    std::memset(&g_lastStall, 0, sizeof g_lastStall);
  });
  char text[64];
  GetRouteLocalIp(text);
  uint32_t ip = 0;
  if (!ParseIpv4(text, &ip)) ParseIpv4("127.0.0.1", &ip);
  g_localIp.store(ip, std::memory_order_release);
  g_ready.store(true, std::memory_order_release);
  return ip;
}

void ProbeEngineShutdown(void) {
  if (FullScanStopHook stop = g_fullScanStop.load()) stop(kFullScanStopWaitMs);
}

int GetRouteLocalIp(char* out) {
  if (!out) return 0;
  std::strcpy(out, "127.0.0.1");
  uint32_t resolver = 0, local = 0;
  ParseIpv4(kPublicResolver, &resolver);
  if (!SourceAddressToward(resolver, 53, &local)) return 0;
  FormatIpv4(local, out);
  return 1;
}

// ---- Host information -------------------------------------------------------------------------

int IsUsableHostName(const char* name) {
  if (!name) return 0;
  const std::string_view s(name);
  if (s.size() < 2) return 0;
  if (s.front() == '_') return 0;
  if (std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  if (std::count(s.begin(), s.end(), '.') == 3) {
    int a, b, c, d;
    if (std::sscanf(name, "%d.%d.%d.%d", &a, &b, &c, &d) == 4) return 0;
  }
  static constexpr std::string_view kWords[] = {"local", "arpa",    "in-addr", "_tcp",
                                                "_udp",  "_dns-sd", "unknown"};
  for (std::string_view w : kWords)
    if (EqualsNoCase(s, w)) return 0;
  return 1;
}

void StoreHostName(uint32_t ip, const char* name, int32_t priority) {
  if (!g_ready.load(std::memory_order_acquire) || !UsableKey(ip) || !name) return;
  char clean[256];
  CopyBounded(clean, 255, name);
  std::string_view s(clean);

  // Local-domain suffixes: ".local" ending the name or followed by another label, a final ".lan"
  // or ".home".
  size_t cut = s.find(".local");
  if (cut != std::string_view::npos && (cut + 6 == s.size() || s[cut + 6] == '.')) s = s.substr(0, cut);
  for (std::string_view suffix : {std::string_view(".lan"), std::string_view(".home")}) {
    cut = s.find(suffix);
    if (cut != std::string_view::npos && cut + suffix.size() == s.size()) s = s.substr(0, cut);
  }
  clean[s.size()] = 0;

  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(clean[i]);
    if (c < 0x20 || c > 0x7e) clean[i] = ' ';
  }
  auto edge = [](char c) { return c == '-' || c == '.' || c == ' '; };
  size_t begin = 0, end = s.size();
  while (begin < end && edge(clean[begin])) ++begin;
  while (end > begin && edge(clean[end - 1])) --end;
  clean[end] = 0;
  const char* cleaned = clean + begin;
  if (!IsUsableHostName(cleaned)) return;

  std::lock_guard lock(g_hostInfoLock);
  const int i = FindHostLocked(ip);
  if (i >= 0) {
    if (g_hostInfo[i].priority < priority) {
      CopyBounded(g_hostInfo[i].name, 255, cleaned);
      g_hostInfo[i].priority = priority;
    }
    return;
  }
  if (THostInfo* r = AppendHostLocked(ip)) {
    CopyBounded(r->name, 255, cleaned);
    r->priority = priority;
  }
}

void AddHostInfoText(uint32_t ip, const char* text) {
  if (!g_ready.load(std::memory_order_acquire) || ip == 0 || !text || !*text) return;
  std::lock_guard lock(g_hostInfoLock);
  const int i = FindHostLocked(ip);
  THostInfo* r = i >= 0 ? &g_hostInfo[i] : AppendHostLocked(ip);
  if (!r) return;
  if (r->info[0] == 0)
    CopyBounded(r->info, 255, text);
  else
    AppendInfoUnique(r->info, sizeof r->info, text);
}

void AddHostInfoFlags(uint32_t ip, uint32_t flags, int32_t darwinVersion) {
  if (!g_ready.load(std::memory_order_acquire) || ip == 0) return;
  if (flags == 0 && darwinVersion == 0) return;
  std::lock_guard lock(g_hostInfoLock);
  const int i = FindHostLocked(ip);
  THostInfo* r = i >= 0 ? &g_hostInfo[i] : AppendHostLocked(ip);
  if (!r) return;
  r->flags |= flags;
  if (darwinVersion != 0) r->darwinVersion = darwinVersion;
}

int GetCachedHostName(const char* ip, char* out, int32_t size) {
  uint32_t addr = 0;
  if (!g_ready.load(std::memory_order_acquire) || !ParseIpv4(ip, &addr)) return 0;
  THostInfo r;
  if (!CopyHostInfo(addr, &r)) return 0;
  CopyOut(out, size, r.priority > 0 ? r.name : "");
  return r.priority > 0 ? 1 : 0;
}

int GetHostInfoText(const char* ip, char* out, int32_t size) {
  ClearOut(out, size);
  uint32_t addr = 0;
  if (!g_ready.load(std::memory_order_acquire) || !ParseIpv4(ip, &addr)) return 0;
  char info[256] = {0};
  {
    std::lock_guard lock(g_hostInfoLock);
    const int32_t n = g_hostInfoCount.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < n; ++i) {
      if (g_hostInfo[i].ip == addr && g_hostInfo[i].info[0]) {
        std::memcpy(info, g_hostInfo[i].info, sizeof info);
        break;
      }
    }
  }
  if (!info[0]) return 0;
  CopyOut(out, size, info);
  return 1;
}

// ---- Probe activity ---------------------------------------------------------------------------

void SetProbeActivity(const char* hostTag, const char* stepText) {
  if (!g_ready.load(std::memory_order_acquire)) return;
  const uint32_t tid = CurrentThreadId();
  std::lock_guard lock(g_activityLock);
  int slot = FindOwnSlotLocked(tid);
  for (int i = 0; slot < 0 && i < kProbeActivitySlots; ++i)
    if (!g_activity[i].active) slot = i;
  if (slot < 0) return;
  TProbeActivity& a = g_activity[slot];
  a.threadId = tid;
  a.active = 1;
  a.stepStartTick = EngineNowMs();
  std::memset(a.hostTag, 0, sizeof a.hostTag);
  CopyBounded(a.hostTag, sizeof a.hostTag - 1, hostTag);
  CopyBounded(a.stepText, sizeof a.stepText - 1, stepText);
}

void ClearProbeActivity(void) {
  if (!g_ready.load(std::memory_order_acquire)) return;
  std::lock_guard lock(g_activityLock);
  const int slot = FindOwnSlotLocked(CurrentThreadId());
  if (slot < 0) return;
  g_activity[slot].active = 0;
  g_activity[slot].hostTag[0] = 0;
  g_activity[slot].stepText[0] = 0;
}

int32_t GetProbeActivity(const char* hostTag, char* stepOut, int32_t size) {
  ClearOut(stepOut, size);
  if (!g_ready.load(std::memory_order_acquire) || !hostTag) return 0;
  std::lock_guard lock(g_activityLock);
  for (const TProbeActivity& a : g_activity) {
    if (a.active && std::strcmp(a.hostTag, hostTag) == 0) {
      CopyOut(stepOut, size, a.stepText);
      // 0 means nobody works on the host: a step begun this millisecond already counts 1.
      return std::max(1, AgeMs(a.stepStartTick));
    }
  }
  return 0;
}

void RecordStalledProbe(void) {
  if (!g_ready.load(std::memory_order_acquire)) return;
  std::lock_guard lock(g_activityLock);
  const int slot = FindOwnSlotLocked(CurrentThreadId());
  if (slot < 0) return;
  CopyBounded(g_lastStall.stepText, sizeof g_lastStall.stepText - 1, g_activity[slot].stepText);
  CopyBounded(g_lastStall.hostTag, sizeof g_lastStall.hostTag - 1, g_activity[slot].hostTag);
  g_lastStall.tick = EngineNowMs();
}

int32_t GetLastStalledProbe(char* stepOut, int32_t stepSize, char* hostOut, int32_t hostSize) {
  ClearOut(stepOut, stepSize);
  ClearOut(hostOut, hostSize);
  if (!g_ready.load(std::memory_order_acquire)) return 0;
  std::lock_guard lock(g_activityLock);
  if (g_lastStall.tick == 0) return 0;
  CopyOut(stepOut, stepSize, g_lastStall.stepText);
  CopyOut(hostOut, hostSize, g_lastStall.hostTag);
  // A stall recorded this very millisecond still has to read as "recorded".
  return std::max<int32_t>(1, AgeMs(g_lastStall.tick));
}

// ---- Primitives -------------------------------------------------------------------------------

int TcpConnectTest(const char* ip, int port, int ms) {
  uint32_t addr = 0;
  if (!ParseIpv4(ip, &addr) || port <= 0 || port > 65535) return 0;
  return ConnectTcp(addr, static_cast<uint16_t>(port), ms) == ConnectResult::kConnected ? 1 : 0;
}

int TcpPortOpen(const char* ip, int port) { return TcpConnectTest(ip, port, 120); }

int HttpGet(const char* host, int port, const char* path, char* out, int ms) {
  if (!out) return 0;
  out[0] = 0;
  uint32_t addr = 0;
  if (!host || !path || !ParseIpv4(host, &addr) || port <= 0 || port > 65535) return 0;
  char request[512];
  const int len = std::snprintf(request, sizeof request,
                                "GET %s HTTP/1.1\r\nHost: %s\r\nUser-Agent: Quorvel/29\r\n"
                                "Accept: */*\r\nConnection: close\r\n\r\n",
                                path, host);
  // A request cut short would be a different request: refuse instead.
  if (len < 0 || len >= static_cast<int>(sizeof request)) return 0;

  SocketFd fd;
  if (ConnectTcp(addr, static_cast<uint16_t>(port), ms, &fd) != ConnectResult::kConnected) return 0;
  if (!SendAll(fd.get(), request, static_cast<size_t>(len), Deadline(ms))) return 0;

  // Ends at close, error, a receive wait of ms without data, a full buffer, or 2 x ms in all:
  // a peer that trickles bytes cannot hold the caller longer than that.
  const Deadline overall(ms > 0 ? 2 * std::min(ms, 0x3fffffff) : 0);
  size_t got = 0;
  const size_t cap = kHttpGetBufferSize - 1;
  while (got < cap && !overall.Passed()) {
    const Deadline idle(std::min(ms, overall.RemainingMs()));
    const int ev = PollUntil(fd.get(), POLLIN, idle);
    if (ev <= 0) break;
    const ssize_t n = recv(fd.get(), out + got, cap - got, MSG_DONTWAIT);
    if (n > 0) {
      got += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    break;  // closed by the peer, or an error
  }
  out[got] = 0;
  return static_cast<int>(got);
}

int DecodeDnsName(const unsigned char* msg, int32_t len, int32_t offset, char* out, int32_t size) {
  ClearOut(out, size);
  if (!msg || len < 0 || offset < 0) return -1;
  if (offset >= len) return offset + 1;
  ByteReader r(msg, static_cast<size_t>(len), static_cast<size_t>(offset));
  int32_t written = 0;
  int32_t after = -1;  // offset behind the first pointer
  int jumps = 0;
  for (;;) {
    uint8_t n = 0;
    if (!r.U8(n)) return len + 1;  // ran into the end without a terminator
    if (n == 0) break;
    if (n >= 192) {
      uint8_t low = 0;
      if (!r.U8(low)) return -1;
      if (++jumps > 16) return -1;
      if (after < 0) after = static_cast<int32_t>(r.pos());
      if (!r.Seek(static_cast<size_t>((n & 0x3f) << 8 | low)) || r.AtEnd()) return -1;
      continue;
    }
    if (n >= 64) return -1;
    std::string_view label;
    if (!r.View(label, n)) return -1;
    // A label that leaves no room for itself, its dot and the terminator is skipped.
    if (out && size > 0 && written + static_cast<int32_t>(n) + 2 <= size) {
      if (written > 0) out[written++] = '.';
      std::memcpy(out + written, label.data(), n);
      written += n;
      out[written] = 0;
    }
  }
  return after >= 0 ? after : static_cast<int32_t>(r.pos());
}

int JoinMdnsGroup(int socket) {
  if (socket < 0) return 0;
  const int on = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  in_addr iface{};
  iface.s_addr = EngineLocalIpValid() ? EngineLocalIp() : htonl(INADDR_ANY);
  if (EngineLocalIpValid()) setsockopt(socket, IPPROTO_IP, IP_MULTICAST_IF, &iface, sizeof iface);
  const unsigned char ttl = 255, loop = 0;
  setsockopt(socket, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
  setsockopt(socket, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
  ip_mreq mreq{};
  inet_pton(AF_INET, "224.0.0.251", &mreq.imr_multiaddr);
  mreq.imr_interface = iface;
  return setsockopt(socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) == 0 ? 1 : 0;
}

int ArpMacString(const char* ip, char* out) {
  if (!out) return 0;
  out[0] = 0;
  uint32_t addr = 0;
  if (!ParseIpv4(ip, &addr)) return 0;
  unsigned char mac[8];
  std::memset(mac, 0xff, sizeof mac);
  if (!SendArp(addr, mac)) return 0;
  FormatMacText(mac, out);
  return 1;
}

int AppendCsvUnique(char* list, int32_t cap, const char* token, int32_t* count) {
  if (!list || !token || cap <= 0 || !*token) return 0;
  const std::string_view l(list), t(token);
  for (size_t at = l.find(t); at != std::string_view::npos; at = l.find(t, at + 1)) {
    const bool leftEdge = at == 0 || l[at - 1] == ',';
    const bool rightEdge = at + t.size() == l.size() || l[at + t.size()] == ',';
    if (leftEdge && rightEdge) return 0;
  }
  if (static_cast<int64_t>(t.size() + l.size() + 2) >= cap) return 0;
  char* end = list + l.size();
  // Without a count the list itself tells whether a separator is needed.
  if (count ? *count > 0 : !l.empty()) *end++ = ',';
  std::memcpy(end, token, t.size() + 1);
  if (count) ++*count;
  return 1;
}

int AppendInfoUnique(char* list, int32_t cap, const char* text) {
  if (!list || !text || cap <= 0 || !*text) return 0;
  const std::string_view t(text);
  if (!list[0]) {
    CopyBounded(list, static_cast<size_t>(cap) - 1, text);
    return 1;
  }
  char reducedText[256], reducedEntry[256];
  ReduceInfo(t, reducedText);
  std::string_view rest(list);
  for (;;) {
    const size_t sep = rest.find(" | ");
    std::string_view entry = rest.substr(0, sep);
    if (entry.size() > 255) entry = entry.substr(0, 255);
    entry = TrimBlanks(entry);
    if (EqualsNoCase(entry, t)) return 0;
    if (ReduceInfo(entry, reducedEntry) > 0 && std::strcmp(reducedEntry, reducedText) == 0) return 0;
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 3);
  }
  const size_t have = std::strlen(list);
  if (static_cast<int64_t>(have + t.size() + 3) >= cap) return 0;
  std::memcpy(list + have, " | ", 3);
  std::memcpy(list + have + 3, text, t.size() + 1);
  return 1;
}

int ExtractBetween(const char* text, const char* startMarker, const char* endMarker, char* out,
                   int32_t size) {
  ClearOut(out, size);
  if (!text || !startMarker || !endMarker || !out || size <= 0) return 0;
  char lowText[8192];
  char lowStart[64], lowEnd[64];
  LowerCopy(text, 8191, lowText);
  LowerCopy(startMarker, 63, lowStart);
  LowerCopy(endMarker, 63, lowEnd);
  const std::string_view hay(lowText), start(lowStart), end(lowEnd);
  const size_t s = hay.find(start);
  if (s == std::string_view::npos) return 0;
  const size_t from = s + start.size();
  const size_t e = hay.find(end, from);
  if (e == std::string_view::npos || e <= from) return 0;
  const size_t n = std::min(e - from, static_cast<size_t>(size) - 1);
  std::memcpy(out, text + from, n);
  out[n] = 0;
  return 1;
}

// ---- Text conventions -------------------------------------------------------------------------

void FormatMacText(const unsigned char* mac, char* out) {
  if (!out) return;
  if (!mac) {
    out[0] = 0;
    return;
  }
  std::snprintf(out, kMacTextLength + 1, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2],
                mac[3], mac[4], mac[5]);
}

int FormatPortList(const int* ports, int32_t count, int noneText, char* out, int32_t size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  if (count <= 0 || !ports) {
    if (!noneText) return 1;
    const size_t n = std::strlen(kNoStandardPortText);
    if (n >= static_cast<size_t>(size)) return 0;
    std::memcpy(out, kNoStandardPortText, n + 1);
    return 1;
  }
  size_t used = 0;
  for (int32_t i = 0; i < count; ++i) {
    char entry[16];
    const int n = std::snprintf(entry, sizeof entry, "%s%d", i ? ", " : "", ports[i]);
    if (used + static_cast<size_t>(n) >= static_cast<size_t>(size)) return 0;
    std::memcpy(out + used, entry, static_cast<size_t>(n) + 1);
    used += static_cast<size_t>(n);
  }
  return 1;
}

}  // extern "C"
