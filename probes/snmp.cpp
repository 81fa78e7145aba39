#include "probes/snmp.h"

#include <cstring>
#include <string_view>

#include "probes/byte_reader.h"
#include "probes/dns_message.h"

namespace tarvolis {

namespace {
constexpr unsigned char kSysNameOid[8] = {0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x05, 0x00};
}  // namespace

const unsigned char kSnmpSysNameRequest[kSnmpSysNameRequestSize] = {
    0x30, 41,                                   // SEQUENCE
    0x02, 1,    0x00,                           // version 1 (0)
    0x04, 6,    'p',  'u',  'b', 'l', 'i', 'c', // community
    0xA0, 28,                                   // GetRequest-PDU
    0x02, 4,    0x54, 0x56, 0x4E, 0x31,         // request id
    0x02, 1,    0x00,                           // error-status
    0x02, 1,    0x00,                           // error-index
    0x30, 14,                                   // variable bindings
    0x30, 12,                                   // one binding
    0x06, 8,    0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x05, 0x00,  // sysName.0
    0x05, 0x00,                                 // NULL
};

bool ParseSnmpSysName(const unsigned char* reply, size_t len, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = 0;
  if (len <= 19) return false;
  const size_t last = len - 13;
  for (size_t start = 0; start <= last; ++start) {
    if (std::memcmp(reply + start, kSysNameOid, sizeof kSysNameOid) != 0) continue;
    // Only the first occurrence counts.
    ByteReader r(reply, len, start + sizeof kSysNameOid);
    uint8_t tag = 0, length = 0;
    std::string_view value;
    // A length byte of 0x80 or more is the long form (or indefinite): not a sysName we take.
    if (!r.U8(tag) || tag != 0x04 || !r.U8(length) || length == 0 || length >= 0x80 ||
        !r.View(value, length))
      return false;
    CopyBounded(value, out, size);
    return true;
  }
  return false;
}

}  // namespace tarvolis
