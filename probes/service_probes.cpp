#include "probes/service_probes.h"

#include <poll.h>
#include <sys/socket.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "probes/byte_reader.h"
#include "probes/engine_core.h"
#include "probes/icmp.h"
#include "probes/net_socket.h"

namespace tarvolis {
namespace {

constexpr size_t kNasTextCut = 8191;
constexpr size_t kNasTokenMax = 63;
constexpr size_t kNasTokenMin = 4;
constexpr const char* kNasModelPrefixes[] = {"ts-", "tvs-", "tbs-", "tes-", "hs-",
                                             "ss-", "gm-",  "es-",  "ts-h", "tvs-h"};

struct ModelMarker {
  const char* start;
  const char* end;
  bool diagnosticsOnly;
};
// Tried in this order; the first pair that matches gives the model.
constexpr ModelMarker kModelMarkers[] = {
    {"<modelName>", "</modelName>", false},  // markup
    {"<modelname>", "</modelname>", false},
    {"\"modelName\":\"", "\"", false},  // JSON members, no blanks around the colon
    {"\"model_name\":\"", "\"", false},
    {"x-device-model:", "\r\n", true},  // header-like lines, diagnostics only
    {"product:", "\r\n", true},
};

constexpr int kTuyaPort = 6668;
constexpr int kTuyaConnectMs = 350;
constexpr int kTuyaFirstWaitMs = 180;
constexpr int kTuyaReplyWaitMs = 600;
constexpr size_t kTuyaReceiveMax = 1024;

constexpr int kBannerPort = 8081;
constexpr int kBannerConnectMs = 400;
constexpr int kBannerFirstWaitMs = 220;
constexpr int kBannerReplyWaitMs = 700;
constexpr size_t kBannerReceiveMax = 2048;
constexpr size_t kBannerHexBytes = 96;
constexpr size_t kBannerTextBytes = 700;

constexpr int kSshConnectMs = 300;
constexpr int kSshWaitMs = 500;
constexpr size_t kSshReceiveMax = 255;

constexpr int kPingMs = 1200;
constexpr char kPingPayload[12] = {'T', 'a', 'r', 'v', 'o', 'l', 'i', 's', ' ', ' ', ' ', ' '};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool IsTokenChar(char c) { return IsAsciiAlnum(c) || c == '+' || c == '-' || c == '_'; }
bool IsPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7e; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  return true;
}

std::string_view SkipBlanksAndTabs(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

void CopyOut(char* out, int32_t size, std::string_view text) {
  if (!out || size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// One receive of at most cap bytes, waiting up to ms for the first byte. 0 when nothing came
// (time-out, close or error).
size_t ReceiveOnce(int fd, void* buf, size_t cap, int ms) {
  const Deadline deadline(ms);
  for (;;) {
    if (PollUntil(fd, POLLIN, deadline) <= 0) return 0;
    const ssize_t n = recv(fd, buf, cap, MSG_DONTWAIT);
    if (n > 0) return static_cast<size_t>(n);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return 0;
  }
}

// A TCP connection to ip:port within ms; false for a bad address or no connection.
bool Connect(const char* ip, int port, int ms, SocketFd* fd) {
  uint32_t addr = 0;
  if (!ParseIpv4(ip, &addr)) return false;
  return ConnectTcp(addr, static_cast<uint16_t>(port), ms, fd) == ConnectResult::kConnected;
}

// The limits of a greet-or-ask exchange.
struct Exchange {
  int port;
  int connectMs;  // wait for the connection
  int greetMs;    // wait for what the service sends by itself
  int replyMs;    // wait for the answer to our request
};

// Connects to ip:port; takes what the service sends first, or else sends request and takes one
// answer. False when no connection was made; otherwise *got is the byte count (0: silence or a
// failed send). The socket is closed before returning.
bool GreetOrAsk(const char* ip, const Exchange& x, const void* request, size_t requestLen,
                unsigned char* buf, size_t cap, size_t* got) {
  *got = 0;
  SocketFd fd;
  if (!Connect(ip, x.port, x.connectMs, &fd)) return false;
  *got = ReceiveOnce(fd.get(), buf, cap, x.greetMs);
  if (*got == 0 && SendAll(fd.get(), request, requestLen, Deadline(x.replyMs)))
    *got = ReceiveOnce(fd.get(), buf, cap, x.replyMs);
  return true;
}

bool HostAddress(const char* ip, uint32_t* addr) { return ParseIpv4(ip, addr) && *addr != 0; }

// The NAS model token of text, "" when none.
std::string NasToken(const char* text) {
  char token[64];
  return FindNasModelToken(text, token) == 1 ? std::string(token) : std::string();
}

// Walks the web ports that accept a connection while the probe's deadline allows: the connect
// test gets at most connectMs; visit(port) returns false to end the walk.
template <size_t N, class Visit>
void WalkWebPorts(const char* ip, const int (&ports)[N], const Deadline& deadline, int connectMs,
                  Visit visit) {
  for (const int port : ports) {
    if (deadline.Passed()) return;
    if (TcpConnectTest(ip, port, std::min(deadline.RemainingMs(), connectMs)) != 1) continue;
    if (!visit(port)) return;
  }
}

// What the model and server probes share: the walk over kHttpProbePorts with 150 ms connect
// tests, stopping below 50 ms left; collect(port, limitMs, response buffer) handles a port and
// reports whether its "/" request failed. Result 1 when found, else -1 after a failed request,
// else 0; out cleared unless 1.
template <class Collect>
int WebPortProbe(const char* ip, char* out, int ms, int minMs, bool found, Collect collect) {
  const Deadline deadline(std::max(ms, minMs));
  bool failed = false;
  char response[kHttpGetBufferSize];
  WalkWebPorts(ip, kHttpProbePorts, deadline, 150, [&](int port) {
    if (deadline.RemainingMs() < 50) return false;
    const int limit = std::min(deadline.RemainingMs(), 700);
    collect(port, limit, deadline, response, &found, &failed);
    return true;
  });
  if (found) return 1;
  out[0] = 0;
  return failed ? -1 : 0;
}

// GETs "/" for the model and server probes; false (a failed request) when nothing arrived.
bool GetRoot(const char* ip, int port, int limit, char* response) {
  return HttpGet(ip, port, "/", response, limit) > 0;
}

}  // namespace

void AddListEntry(char* out, int32_t size, const char* text) {
  if (!out || size <= 0 || !text || !*text) return;
  if (!out[0]) {
    CopyOut(out, size, text);
    return;
  }
  AppendInfoUnique(out, size, text);
}

std::string HttpHeaderValue(const char* response, const char* name) {
  if (!response || !name) return {};
  std::string_view rest(response);
  bool statusLine = true;
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (statusLine) {
      statusLine = false;
      continue;
    }
    if (line.empty()) break;  // end of the header block
    if (StartsWithNoCase(line, name))
      return std::string(SkipBlanksAndTabs(line.substr(std::strlen(name))));
  }
  return {};
}

std::string FindModelMarker(const char* response, bool diagnostics) {
  if (!response) return {};
  char value[256];
  for (const ModelMarker& m : kModelMarkers) {
    if (m.diagnosticsOnly && !diagnostics) continue;
    if (ExtractBetween(response, m.start, m.end, value, sizeof value) == 1)
      return std::string(SkipBlanksAndTabs(value));
  }
  return {};
}

std::string UnwrapCdata(std::string model) {
  constexpr std::string_view kOpen = "<![CDATA[";
  if (model.compare(0, kOpen.size(), kOpen) != 0) return model;
  model.erase(0, kOpen.size());
  const size_t close = model.find("]]>");
  if (close != std::string::npos) model.resize(close);
  return model;
}

void BuildTuyaHeartbeat(unsigned char out[24]) {
  const uint32_t head[4] = {0x000055aa, 1, 9, 8};  // prefix, sequence, heartbeat, length
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b)
      out[i * 4 + b] = static_cast<unsigned char>(head[i] >> (24 - 8 * b));
  const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), out, 16));
  for (int b = 0; b < 4; ++b) out[16 + b] = static_cast<unsigned char>(crc >> (24 - 8 * b));
  const unsigned char suffix[4] = {0x00, 0x00, 0xaa, 0x55};
  std::memcpy(out + 20, suffix, 4);
}

const char* TuyaVerdict(const unsigned char* data, size_t len) {
  if (!data || len < 4) return kTuyaSilentText;
  const std::string_view reply(reinterpret_cast<const char*>(data), len);
  ByteReader r(data, len);
  for (size_t at = 0; at + 4 <= len; ++at) {
    uint32_t word = 0;
    if (!r.Seek(at) || !r.U32be(word)) break;
    if (word == 0x00006699) return "Protocollo Tuya/Smart Life confermato [tipologia 6699]";
    if (word == 0x000055aa) {
      if (reply.find("3.3") != std::string_view::npos)
        return "Protocollo Tuya/Smart Life confermato [tipologia 55AA, versione 3.3]";
      if (reply.find("3.1") != std::string_view::npos)
        return "Protocollo Tuya/Smart Life confermato [tipologia 55AA, versione 3.1]";
      return "Protocollo Tuya/Smart Life confermato [tipologia 55AA]";
    }
  }
  std::string lower(reply);
  for (char& c : lower) c = LowerAscii(c);
  for (const char* word : {"tuya", "devid", "gwid"})
    if (lower.find(word) != std::string::npos)
      return "Protocollo locale compatibile Tuya/Smart Life (risposta testuale)";
  return kTuyaSilentText;
}

void FormatBanner8081(const unsigned char* data, size_t len, char* out, int32_t size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!data || len == 0) return;
  const size_t cap = static_cast<size_t>(size);
  size_t textBytes = 0;
  for (size_t i = 0; i < len; ++i)
    if (IsPrintable(data[i]) || data[i] == '\t' || data[i] == '\n' || data[i] == '\r') ++textBytes;

  if (textBytes * 100 / len < 70) {
    // Binary: a hex dump of the first bytes; writing stops once fewer than 5 bytes of room remain.
    size_t at = static_cast<size_t>(std::snprintf(out, cap, "Dati binari (%zu byte): ", len));
    if (at >= cap) return;  // cut by snprintf, terminated
    const size_t shown = std::min(len, kBannerHexBytes);
    for (size_t i = 0; i < shown && cap - at >= 5; ++i)
      at += static_cast<size_t>(
          std::snprintf(out + at, cap - at, i + 1 < shown ? "%02X " : "%02X", data[i]));
    if (len > kBannerHexBytes && cap - at >= 5) std::memcpy(out + at, " ...", 5);
    return;
  }
  // Text: printable bytes copied, each run of other bytes one blank (none at the start or after a
  // blank), trailing blanks dropped.
  size_t at = 0;
  const size_t walk = std::min(len, kBannerTextBytes);
  for (size_t i = 0; i < walk && at + 1 < cap; ++i) {
    if (IsPrintable(data[i])) {
      out[at++] = static_cast<char>(data[i]);
    } else if (at > 0 && out[at - 1] != ' ') {
      out[at++] = ' ';
    }
  }
  while (at > 0 && out[at - 1] == ' ') --at;
  out[at] = 0;
  if (len > kBannerTextBytes && cap - at >= 5) std::memcpy(out + at, " ...", 5);
}

void ReadSshBanner(int fd, char* out, int32_t size) {
  char data[kSshReceiveMax];
  const size_t got = ReceiveOnce(fd, data, sizeof data, kSshWaitMs);
  if (got == 0) {
    CopyOut(out, size, kSshNoBannerText);
    return;
  }
  std::string_view line(data, got);
  line = line.substr(0, line.find_first_of("\r\n"));
  line = line.substr(0, line.find('\0'));
  CopyOut(out, size, line);
}

}  // namespace tarvolis

using namespace tarvolis;

extern "C" {

int FindNasModelToken(const char* text, char* out) {
  if (!out) return 0;
  out[0] = 0;
  if (!text) return 0;
  const size_t n = strnlen(text, kNasTextCut);
  std::string lower(text, n);
  for (char& c : lower) c = LowerAscii(c);
  for (const char* prefix : kNasModelPrefixes) {
    for (size_t at = lower.find(prefix); at != std::string::npos; at = lower.find(prefix, at + 1)) {
      if (at > 0 && (IsAsciiAlnum(lower[at - 1]) || lower[at - 1] == '_')) continue;
      size_t end = at;
      while (end < n && end - at < kNasTokenMax && IsTokenChar(lower[end])) ++end;
      if (end - at < kNasTokenMin) continue;
      std::memcpy(out, text + at, end - at);
      out[end - at] = 0;
      return 1;
    }
  }
  return 0;
}

int ModelDiagnostics(const char* ip, char* out, int32_t size, int ms) {
  if (!out || size < 1) return 0;
  out[0] = 0;
  if (!ip || !*ip) return 0;
  char info[256];
  if (GetHostInfoText(ip, info, sizeof info) == 1) {
    AddListEntry(out, size, "CACHE mDNS/UPnP:");
    AddListEntry(out, size, info);
  }
  const Deadline deadline(std::max(ms, 200));
  char response[kHttpGetBufferSize];
  WalkWebPorts(ip, kDiagnosticPorts, deadline, 120, [&](int port) {
    for (const char* path : kNasPaths) {
      if (deadline.RemainingMs() < 50) break;
      if (HttpGet(ip, port, path, response, std::min(deadline.RemainingMs(), 600)) <= 0) continue;
      char tag[96], line[384];
      std::snprintf(tag, sizeof tag, "HTTP %d %s", port, path);
      const std::string model = FindModelMarker(response, true);
      if (!model.empty()) {
        std::snprintf(line, sizeof line, "%s MODEL=%s", tag, model.c_str());
        AddListEntry(out, size, line);
      }
      const std::string token = NasToken(response);
      if (!token.empty()) {
        std::snprintf(line, sizeof line, "%s QNAP-TOKEN=%s", tag, token.c_str());
        AddListEntry(out, size, line);
      }
      const std::string server = HttpHeaderValue(response, "server:");
      if (!server.empty()) {
        std::snprintf(line, sizeof line, "%s SERVER=%s", tag, server.c_str());
        AddListEntry(out, size, line);
      }
    }
    return true;
  });
  if (out[0]) return 1;
  CopyOut(out, size, kNoDiagnosticsText);
  return 0;
}

int ProbeHttpModel(const char* ip, char* out, int32_t size, int ms) {
  if (!out || size < 1) return 0;
  out[0] = 0;
  uint32_t addr = 0;
  if (!HostAddress(ip, &addr)) return 0;
  char info[256];
  const bool cached = GetHostInfoText(ip, info, sizeof info) == 1;
  if (cached) CopyOut(out, size, info);
  auto addModel = [&](const std::string& text, bool* found) {
    AddListEntry(out, size, text.c_str());
    AddHostInfoText(addr, text.c_str());
    *found = true;
  };
  return WebPortProbe(
      ip, out, ms, 100, cached,
      [&](int port, int limit, const Deadline& deadline, char* response, bool* found,
          bool* failed) {
        if (port == 80 || port == 5000 || port == 8080 || port == 8081) {
          for (const char* path : kNasPaths) {
            // A slow server must not hold the probe past its deadline.
            if (deadline.RemainingMs() < 50) return;
            if (HttpGet(ip, port, path, response, std::min(limit, deadline.RemainingMs())) <= 0)
              continue;
            const std::string model = UnwrapCdata(FindModelMarker(response, false));
            std::string token = NasToken(model.c_str());
            if (token.empty()) token = NasToken(response);
            if (!token.empty()) {
              addModel(token, found);
              break;
            }
          }
          if (deadline.RemainingMs() < 50) return;
        }
        if (!GetRoot(ip, port, std::min(limit, deadline.RemainingMs()), response)) {
          *failed = true;
          return;
        }
        std::string model = HttpHeaderValue(response, "x-device-model:");
        if (model.empty()) model = HttpHeaderValue(response, "product:");
        if (!model.empty()) addModel(model, found);
      });
}

int ProbeHttpServer(const char* ip, char* out, int32_t size, int ms) {
  if (!out || size < 1) return 0;
  out[0] = 0;
  return WebPortProbe(
      ip, out, ms, 100, false,
      [&](int port, int limit, const Deadline&, char* response, bool* found, bool* failed) {
        if (!GetRoot(ip, port, limit, response)) {
          *failed = true;
          return;
        }
        const std::string server = HttpHeaderValue(response, "server:");
        if (server.empty()) return;
        AddListEntry(out, size, server.c_str());
        *found = true;
      });
}

int ProbeTuya(const char* ip, char* out, int32_t size) {
  if (!out || size < 1) return 0;
  out[0] = 0;
  unsigned char heartbeat[24];
  BuildTuyaHeartbeat(heartbeat);
  unsigned char reply[kTuyaReceiveMax];
  const Exchange x{kTuyaPort, kTuyaConnectMs, kTuyaFirstWaitMs, kTuyaReplyWaitMs};
  size_t got = 0;
  if (!GreetOrAsk(ip, x, heartbeat, sizeof heartbeat, reply, sizeof reply, &got)) return 0;
  CopyOut(out, size, TuyaVerdict(reply, got));
  return 1;
}

int GrabBanner8081(const char* ip, char* out, int32_t size) {
  if (!out || size < 1) return 0;
  out[0] = 0;
  char request[256];
  const int len = std::snprintf(request, sizeof request,
                                "GET / HTTP/1.1\r\nHost: %s:8081\r\nConnection: close\r\n"
                                "User-Agent: LanterixNetwork\r\n\r\n",
                                ip ? ip : "");
  const size_t requestLen =
      static_cast<size_t>(std::clamp(len, 0, static_cast<int>(sizeof request) - 1));
  unsigned char data[kBannerReceiveMax];
  const Exchange x{kBannerPort, kBannerConnectMs, kBannerFirstWaitMs, kBannerReplyWaitMs};
  size_t got = 0;
  if (!GreetOrAsk(ip, x, request, requestLen, data, sizeof data, &got)) return 0;
  if (got == 0)
    CopyOut(out, size, kBanner8081SilentText);
  else
    FormatBanner8081(data, got, out, size);
  return 1;
}

int GrabSshBanner(const char* ip, char* out, int32_t size) {
  SocketFd fd;
  if (!Connect(ip, 22, kSshConnectMs, &fd)) return 0;
  tarvolis::ReadSshBanner(fd.get(), out, size);
  return 1;
}

int IcmpPing(const char* ip) {
  uint32_t addr = 0;
  if (!ParseIpv4(ip, &addr)) return -1;
  IcmpEchoReply reply;
  if (!IcmpEcho(addr, kPingPayload, sizeof kPingPayload, kPingMs, &reply)) return -1;
  return reply.rttMs;
}

}  // extern "C"
