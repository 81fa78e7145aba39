#include "probes/smb_name.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "probes/byte_reader.h"
#include "probes/dhcp_listener.h"
#include "probes/net_socket.h"

namespace tarvolis {
namespace {

constexpr uint16_t kSmbPort = 445;
constexpr size_t kSmb2HeaderSize = 64;
constexpr size_t kMaxNameChars = 95;

// Writers for the request builders; positions are from the start of the frame.
template <size_t N>
constexpr void PutLe16(std::array<uint8_t, N>& f, size_t at, uint16_t v) {
  f[at] = static_cast<uint8_t>(v);
  f[at + 1] = static_cast<uint8_t>(v >> 8);
}
template <size_t N>
constexpr void PutLe32(std::array<uint8_t, N>& f, size_t at, uint32_t v) {
  PutLe16(f, at, static_cast<uint16_t>(v));
  PutLe16(f, at + 2, static_cast<uint16_t>(v >> 16));
}

// Session header (type 0, 24-bit big-endian length of the rest) and the SMB2 header; every field
// not written here stays 0.
template <size_t N>
constexpr std::array<uint8_t, N> Smb2Frame(uint16_t command, uint32_t messageId) {
  std::array<uint8_t, N> f{};
  constexpr uint32_t rest = N - 4;
  f[1] = static_cast<uint8_t>(rest >> 16);
  f[2] = static_cast<uint8_t>(rest >> 8);
  f[3] = static_cast<uint8_t>(rest);
  f[4] = 0xFE;
  f[5] = 'S';
  f[6] = 'M';
  f[7] = 'B';
  PutLe16(f, 8, 64);       // structure size
  PutLe16(f, 16, command);
  PutLe16(f, 18, 1);       // credits requested
  PutLe32(f, 28, messageId);
  return f;
}

// UTF-16LE to printable ASCII: whole units only, a unit kept when its high byte is 0 and its low
// byte is 32-126, at most kMaxNameChars characters.
std::string PrintableFromUtf16(std::string_view field) {
  std::string s;
  for (size_t i = 0; i + 1 < field.size() && s.size() < kMaxNameChars; i += 2) {
    const auto lo = static_cast<uint8_t>(field[i]);
    const auto hi = static_cast<uint8_t>(field[i + 1]);
    if (hi == 0 && lo >= 32 && lo <= 126) s.push_back(static_cast<char>(lo));
  }
  return s;
}

// At least 2 characters and not an address-like run of digits with at most three dots.
bool UsableComputerName(const std::string& s) {
  if (s.size() < 2) return false;
  const bool digitsAndDots =
      std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
  return !(digitsAndDots && std::count(s.begin(), s.end(), '.') <= 3);
}

// The field [offset, offset+length) of the message starting at reply[start], or empty when length
// is 0 or the field does not lie wholly inside the reply.
std::string_view MessageField(const uint8_t* reply, size_t length, size_t start, uint32_t offset,
                              uint16_t fieldLength) {
  ByteReader rd(reply, length);
  std::string_view v;
  if (fieldLength == 0 || !rd.Seek(start + offset) || !rd.View(v, fieldLength)) return {};
  return v;
}

// Receives exactly n bytes into out. Each receive waits at most kSmbWaitMs and all of them
// together end at whole; a closed connection, an error or a time-out gives false.
bool ReceiveExactly(int fd, uint8_t* out, size_t n, const Deadline& whole) {
  size_t have = 0;
  while (have < n) {
    const Deadline one(std::min(kSmbWaitMs, whole.RemainingMs()));
    const int ev = PollUntil(fd, POLLIN, one);
    if (ev <= 0) return false;
    const ssize_t got = recv(fd, out + have, n - have, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got <= 0) return false;
    have += static_cast<size_t>(got);
  }
  return true;
}

void CopyOut(char* out, int32_t size, const std::string& text) {
  if (!out || size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

std::array<uint8_t, 108> Smb2NegotiateRequest() {
  auto f = Smb2Frame<108>(0, 0);
  PutLe16(f, 68, 36);  // structure size
  PutLe16(f, 70, 2);   // dialect count
  PutLe16(f, 72, 1);   // security mode: signing enabled
  std::fill(f.begin() + 80, f.begin() + 96, uint8_t{0x2A});  // client GUID
  PutLe16(f, 104, 0x0202);
  PutLe16(f, 106, 0x0210);
  return f;
}

std::array<uint8_t, 124> Smb2SessionSetupRequest() {
  auto f = Smb2Frame<124>(1, 1);
  PutLe16(f, 68, 25);  // structure size
  f[71] = 1;           // security mode
  PutLe16(f, 80, 88);  // security buffer offset, from the SMB2 header
  PutLe16(f, 82, 32);  // security buffer length
  constexpr char kSig[8] = {'N', 'T', 'L', 'M', 'S', 'S', 'P', '\0'};
  std::copy(kSig, kSig + 8, f.begin() + 92);
  PutLe32(f, 100, 1);           // NEGOTIATE
  PutLe32(f, 104, 0x00088207);  // Unicode, OEM, request target, NTLM, always sign, ext. security
  return f;
}

bool SmbChallengeName(const uint8_t* reply, size_t length, std::string* name) {
  name->clear();
  // The signature "NTLMSSP\0" and message type 2, at the first position that leaves 13 bytes.
  static constexpr std::string_view kChallengeStart("NTLMSSP\0\2", 9);
  if (!reply || length < 13) return false;
  size_t at = 0;
  for (;; ++at) {
    if (at + 13 > length) return false;
    ByteReader probe(reply, length, at);
    std::string_view sig;
    if (probe.View(sig, kChallengeStart.size()) && sig == kChallengeStart) break;
  }

  // The challenge runs from at to the end of the reply; its fixed head is 48 bytes.
  if (length - at < 48) return false;
  ByteReader head(reply, length);
  uint16_t targetLen = 0, infoLen = 0;
  uint32_t targetOff = 0, infoOff = 0;
  head.Seek(at + 12);
  head.U16le(targetLen);
  head.Seek(at + 16);
  head.U32le(targetOff);
  head.Seek(at + 40);
  head.U16le(infoLen);
  head.Seek(at + 44);
  head.U32le(infoOff);
  if (!head.ok()) return false;

  const std::string target =
      PrintableFromUtf16(MessageField(reply, length, at, targetOff, targetLen));
  std::string netbios, dns;
  const std::string_view info = MessageField(reply, length, at, infoOff, infoLen);
  if (info.size() > 3) {
    // Attribute-value pairs: id, value length, value. Id 0 ends the list; a value running past
    // the block ends it too.
    ByteReader av(info.data(), info.size());
    for (;;) {
      uint16_t id = 0, valueLen = 0;
      std::string_view value;
      if (!av.U16le(id) || id == 0 || !av.U16le(valueLen) || !av.View(value, valueLen)) break;
      if (id == 1 && netbios.empty()) netbios = PrintableFromUtf16(value);
      if (id == 3 && dns.empty()) dns = PrintableFromUtf16(value);
      if (!av.Has(4)) break;
    }
  }

  const std::string* candidates[] = {&netbios, &dns, &target};
  for (const std::string* candidate : candidates) {
    if (UsableComputerName(*candidate)) {
      *name = *candidate;
      return true;
    }
  }
  return false;
}

bool SmbNameExchange(int socket, std::string* name) {
  name->clear();
  uint8_t reply[kNbssBufferSize];
  const auto negotiate = Smb2NegotiateRequest();
  if (!SendAll(socket, negotiate.data(), negotiate.size(), Deadline(kSmbWaitMs))) return false;
  int32_t n = ReadNbssMessage(socket, reply);
  if (n < static_cast<int32_t>(kSmb2HeaderSize) || reply[0] != 0xFE) return false;

  const auto setup = Smb2SessionSetupRequest();
  if (!SendAll(socket, setup.data(), setup.size(), Deadline(kSmbWaitMs))) return false;
  n = ReadNbssMessage(socket, reply);
  if (n <= static_cast<int32_t>(kSmb2HeaderSize)) return false;
  return SmbChallengeName(reply, static_cast<size_t>(n), name);
}

}  // namespace tarvolis

extern "C" {

int32_t ReadNbssMessage(int socket, unsigned char* buffer) {
  using namespace tarvolis;
  if (socket < 0 || !buffer) return 0;
  const Deadline whole(kSmbReplyLimitMs);
  uint8_t header[4];
  if (!ReceiveExactly(socket, header, sizeof header, whole)) return 0;
  const uint32_t length = static_cast<uint32_t>(header[1]) << 16 |
                          static_cast<uint32_t>(header[2]) << 8 | header[3];
  if (length == 0 || length > kNbssBufferSize) return 0;
  if (!ReceiveExactly(socket, buffer, length, whole)) return 0;
  return static_cast<int32_t>(length);
}

int SmbNtlmHostName(const char* ip, char* out, int32_t size) {
  using namespace tarvolis;
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  uint32_t addr = 0;
  if (!ip || !ParseIpv4(ip, &addr)) return 0;
  SocketFd fd;
  if (ConnectTcp(addr, kSmbPort, kSmbWaitMs, &fd) != ConnectResult::kConnected) return 0;
  std::string name;
  if (!SmbNameExchange(fd.get(), &name)) return 0;
  CopyOut(out, size, name);
  return 1;
}

int VendorMacName(const char* vendor, const char* mac, char* out, int32_t size) {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  if (!vendor || !*vendor || !mac) return 0;
  unsigned char bytes[6];
  if (ParseMac(mac, bytes) != 1) return 0;

  std::string lower(vendor, strnlen(vendor, 63));
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  static constexpr const char* kExcluded[] = {"mac random", "privacy", "ieee registration",
                                              "unknown",    "private", "locally administered"};
  for (const char* word : kExcluded) {
    if (lower.find(word) != std::string::npos) return 0;
  }

  // The first word as written: blanks, "," and "." end it once begun; letters, digits and "-"
  // make it; anything else is dropped; at most 14 characters.
  std::string word;
  for (const char* p = vendor; *p && word.size() < 14; ++p) {
    const char c = *p;
    if (c == ' ' || c == ',' || c == '.') {
      if (!word.empty()) break;
      continue;
    }
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (letter || (c >= '0' && c <= '9') || c == '-') word.push_back(c);
  }
  if (word.size() < 2) return 0;

  std::snprintf(out, static_cast<size_t>(size), "%s-%02X%02X", word.c_str(), bytes[4], bytes[5]);
  return 1;
}

}  // extern "C"
