#include "probes/dhcp_listener.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "probes/byte_reader.h"
#include "probes/net_socket.h"
#include "probes/passive_listener.h"

namespace tarvolis {
namespace {

struct DhcpName {
  unsigned char mac[6] = {};
  uint32_t ip = 0;  // network order
  char hostName[kDhcpTextChars + 1] = {};
  char vendorClass[kDhcpTextChars + 1] = {};
};

// Written by the listener thread, read by the scan workers and the identification rules; every
// access to the records holds lock, which is never held together with another engine lock.
struct DhcpTable {
  std::mutex lock;
  DhcpName records[kDhcpNameCapacity];
  int32_t count = 0;
  std::atomic<int32_t> packets{0};
};

DhcpTable& Table() {
  static auto* table = new DhcpTable;
  return *table;
}

ListenerThread& DhcpThread() {
  static auto* thread = new ListenerThread;
  return *thread;
}

constexpr size_t kMinRequestBytes = 244;
constexpr size_t kCookieAt = 236;
constexpr size_t kOptionsAt = 240;
constexpr unsigned char kCookie[4] = {99, 130, 83, 99};
constexpr size_t kDatagramBytes = 1500;
constexpr int kPollMs = 300;
constexpr int kStartSettleMs = 60;

enum : uint8_t {
  kOptPad = 0,
  kOptHostName = 12,
  kOptRequestedIp = 50,
  kOptMessageType = 53,
  kOptVendorClass = 60,
  kOptEnd = 255,
};

bool IsKeptMessageType(int type) { return type == 1 || type == 3 || type == 8; }

// Copies at most kDhcpTextChars bytes of an option into out and cleans them. A NUL inside the
// option is a byte outside 32-126 like any other: blanked, so the text behind it is kept (and a
// trailing one trimmed).
void TakeText(std::string_view value, char (&out)[kDhcpTextChars + 1]) {
  const size_t n = std::min(value.size(), kDhcpTextChars);
  std::memcpy(out, value.data(), n);
  std::replace(out, out + n, '\0', ' ');
  out[n] = 0;
  SanitizeDhcpText(out);
}

// Names that are too short or only look like an address or a number.
bool IsUnusableDhcpHostName(const char* name) {
  const size_t n = std::strlen(name);
  if (n < 2) return true;
  int dots = 0;
  for (size_t i = 0; i < n; ++i) {
    if (name[i] == '.') {
      ++dots;
    } else if (name[i] < '0' || name[i] > '9') {
      return false;
    }
  }
  return dots <= 3;
}

DhcpName* FindLocked(DhcpTable& t, const unsigned char mac[6]) {
  for (int32_t i = 0; i < t.count; ++i)
    if (std::memcmp(t.records[i].mac, mac, 6) == 0) return &t.records[i];
  return nullptr;
}

void CopyText(const char* text, char (&out)[kDhcpTextChars + 1]) {
  const size_t n = strnlen(text, kDhcpTextChars);
  std::memcpy(out, text, n);
  out[n] = 0;
}

// Copies the chosen text of mac's record into out; 1 when the record has a non-empty one.
using DhcpText = char (DhcpName::*)[kDhcpTextChars + 1];
int LookUp(const char* macText, char* out, int32_t size, DhcpText field) {
  if (out && size > 0) out[0] = 0;
  unsigned char mac[6];
  if (!out || size < 1 || !ParseMac(macText, mac)) return 0;
  DhcpTable& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  const DhcpName* r = FindLocked(t, mac);
  if (!r) return 0;
  const char* text = r->*field;
  if (!text[0]) return 0;
  const size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
  std::memcpy(out, text, n);
  out[n] = 0;
  return 1;
}

// One hexadecimal number of ParseMac: leading white space skipped, at least one digit, at most
// 255. Moves p behind it.
bool HexByte(const char*& p, unsigned char* out) {
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  unsigned value = 0;
  int digits = 0;
  for (;; ++p, ++digits) {
    const char c = *p;
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else break;
    value = value * 16 + d;
    if (value > 255) return false;
  }
  if (digits == 0) return false;
  *out = static_cast<unsigned char>(value);
  return true;
}

bool ParseMacWith(const char* text, char separator, unsigned char out[6]) {
  const char* p = text;
  for (int i = 0; i < 6; ++i) {
    if (i > 0 && *p++ != separator) return false;
    if (!HexByte(p, &out[i])) return false;
  }
  return true;
}

void DhcpListenerLoop(std::atomic<bool>& running) {
  SocketFd fd = OpenInetSocket(SOCK_DGRAM);
  const int on = 1;
  const sockaddr_in any = InetAddress(0, 67);
  if (!fd.valid() || setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      setsockopt(fd.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
      bind(fd.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
    running.store(false);
    return;
  }
  pollfd wait{fd.get(), POLLIN, 0};
  unsigned char buffer[kDatagramBytes];
  while (running.load()) {
    wait.revents = 0;
    if (poll(&wait, 1, kPollMs) <= 0) continue;
    // MSG_TRUNC reports the real length: a datagram longer than the buffer is dropped whole.
    const ssize_t n = recv(fd.get(), buffer, sizeof buffer, MSG_TRUNC);
    if (n > 0 && static_cast<size_t>(n) <= sizeof buffer)
      HandleDhcpDatagram(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

bool ParseDhcpRequest(const void* data, size_t length, DhcpRequest* out) {
  if (!data || !out || length < kMinRequestBytes) return false;
  *out = DhcpRequest{};
  ByteReader header(data, length);
  uint8_t op = 0, hardwareType = 0, hardwareLength = 0;
  unsigned char cookie[4];
  header.U8(op);
  header.U8(hardwareType);
  header.U8(hardwareLength);
  header.Seek(12);
  header.Bytes(&out->ip, 4);  // ciaddr, kept in network order
  header.Seek(28);
  header.Bytes(out->mac, 6);
  header.Seek(kCookieAt);
  header.Bytes(cookie, 4);
  if (!header.ok() || op != 1 || hardwareLength != 6 || std::memcmp(cookie, kCookie, 4) != 0)
    return false;

  ByteReader options(data, length, kOptionsAt);
  while (options.Has(2)) {
    uint8_t code = 0, len = 0;
    options.U8(code);
    if (code == kOptEnd) break;
    if (code == kOptPad) continue;
    std::string_view value;
    if (!options.U8(len) || !options.View(value, len)) break;
    switch (code) {
      case kOptHostName:
        TakeText(value, out->hostName);
        break;
      case kOptVendorClass:
        TakeText(value, out->vendorClass);
        break;
      case kOptRequestedIp:
        if (len == 4 && out->ip == 0) std::memcpy(&out->ip, value.data(), 4);
        break;
      case kOptMessageType:
        if (len != 0) out->messageType = static_cast<uint8_t>(value[0]);
        break;
      default:
        break;
    }
  }
  if (!IsKeptMessageType(out->messageType)) return false;
  if (IsUnusableDhcpHostName(out->hostName)) out->hostName[0] = 0;
  return true;
}

void HandleDhcpDatagram(const void* data, size_t length) {
  DhcpRequest request;
  if (!ParseDhcpRequest(data, length, &request)) return;
  UpsertDhcpName(request.mac, request.ip, request.hostName, request.vendorClass);
  Table().packets.fetch_add(1);
}

void ResetDhcpNamesForTest() {
  DhcpTable& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  for (DhcpName& r : t.records) r = DhcpName{};
  t.count = 0;
  t.packets.store(0);
}

}  // namespace tarvolis

using namespace tarvolis;

extern "C" {

int DhcpListenerStart(void) {
  Table();
  if (!DhcpThread().Start(DhcpListenerLoop)) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(kStartSettleMs));
  return DhcpThread().Running() ? 1 : 0;
}

void DhcpListenerStop(void) { DhcpThread().Stop(kDhcpStopWaitMs); }

int DhcpNameForMac(const char* mac, char* out, int32_t size) {
  return LookUp(mac, out, size, &DhcpName::hostName);
}

int DhcpVendorForMac(const char* mac, char* out, int32_t size) {
  return LookUp(mac, out, size, &DhcpName::vendorClass);
}

int32_t DhcpPacketCount(void) { return Table().packets.load(); }

int32_t DhcpNamedCount(void) {
  DhcpTable& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  int32_t named = 0;
  for (int32_t i = 0; i < t.count; ++i)
    if (t.records[i].hostName[0]) ++named;
  return named;
}

int ParseMac(const char* mac, unsigned char* out6) {
  if (!mac || !out6) return 0;
  unsigned char bytes[6];
  if (!ParseMacWith(mac, ':', bytes) && !ParseMacWith(mac, '-', bytes)) return 0;
  std::memcpy(out6, bytes, 6);
  return 1;
}

void SanitizeDhcpText(char* text) {
  if (!text) return;
  size_t n = 0;
  for (; text[n]; ++n) {
    const auto c = static_cast<unsigned char>(text[n]);
    if (c < 32 || c > 126) text[n] = ' ';
  }
  size_t first = 0;
  while (first < n && text[first] == ' ') ++first;
  while (n > first && text[n - 1] == ' ') --n;
  std::memmove(text, text + first, n - first);
  text[n - first] = 0;
}

void UpsertDhcpName(const unsigned char* mac6, uint32_t ip, const char* hostName,
                    const char* vendorClass) {
  if (!mac6) return;
  DhcpTable& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  DhcpName* r = FindLocked(t, mac6);
  if (!r) {
    if (t.count >= kDhcpNameCapacity) return;
    r = &t.records[t.count++];
    *r = DhcpName{};
    std::memcpy(r->mac, mac6, 6);
  }
  if (ip != 0) r->ip = ip;
  if (hostName && hostName[0]) CopyText(hostName, r->hostName);
  if (vendorClass && vendorClass[0]) CopyText(vendorClass, r->vendorClass);
}

}  // extern "C"
