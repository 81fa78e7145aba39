#include "probes/dns_message.h"

#include <cstdio>
#include <cstring>

#include "probes/multicast_discovery.h"

namespace tarvolis {

void FormatReverseName(uint32_t ip, char* out) {
  const auto* b = reinterpret_cast<const unsigned char*>(&ip);
  std::snprintf(out, 32, "%u.%u.%u.%u.in-addr.arpa", b[3], b[2], b[1], b[0]);
}

bool ParseReverseNamePrefix(std::string_view name, uint32_t* ip) {
  unsigned char parts[4] = {};
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (pos >= name.size() || name[pos] != '.') return false;
      ++pos;
    }
    unsigned value = 0;
    size_t digits = 0;
    while (pos < name.size() && name[pos] >= '0' && name[pos] <= '9' && digits < 4) {
      value = value * 10 + static_cast<unsigned>(name[pos] - '0');
      ++pos;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    parts[i] = static_cast<unsigned char>(value);
  }
  if (pos < name.size() && name[pos] != '.') return false;
  const unsigned char addr[4] = {parts[3], parts[2], parts[1], parts[0]};
  std::memcpy(ip, addr, 4);
  return true;
}

std::string_view FirstLabel(std::string_view name) { return name.substr(0, name.find('.')); }

void CopyBounded(std::string_view text, char* out, size_t size) {
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  if (n) std::memcpy(out, text.data(), n);
  out[n] = 0;
}

}  // namespace tarvolis

extern "C" int32_t BuildMdnsQuery(const char* name, int unicastResponse, unsigned char* out,
                                  int32_t size) {
  if (!name || !out || size <= 0) return 0;
  unsigned char msg[512] = {};
  size_t pos = 12;
  msg[5] = 1;  // one question; id, flags and the other counts stay 0
  std::string_view rest(name);
  while (!rest.empty()) {
    const size_t dot = rest.find('.');
    const std::string_view label = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    if (label.empty() || label.size() > 63) continue;
    if (pos + 1 + label.size() + 5 > sizeof msg) return 0;
    msg[pos++] = static_cast<unsigned char>(label.size());
    std::memcpy(msg + pos, label.data(), label.size());
    pos += label.size();
  }
  const uint16_t qclass = unicastResponse ? tarvolis::kDnsClassInUnicast : tarvolis::kDnsClassIn;
  msg[pos++] = 0;
  msg[pos++] = 0;
  msg[pos++] = tarvolis::kDnsTypePtr;
  msg[pos++] = static_cast<unsigned char>(qclass >> 8);
  msg[pos++] = static_cast<unsigned char>(qclass & 0xff);
  if (pos > static_cast<size_t>(size)) return 0;
  std::memcpy(out, msg, pos);
  return static_cast<int32_t>(pos);
}
