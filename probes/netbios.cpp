#include "probes/netbios.h"

#include <string_view>

#include "probes/byte_reader.h"
#include "probes/dns_message.h"

namespace tarvolis {

#define NB_A4 'A', 'A', 'A', 'A'
const unsigned char kNbstatQuery[kNbstatQuerySize] = {
    0x80, 0x94,                          // transaction id
    0x00, 0x00,                          // flags
    0x00, 0x01,                          // one question
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // no answers, authority, additional
    0x20,                                // name length 32
    'C',  'K',  NB_A4, NB_A4, NB_A4, NB_A4, NB_A4, NB_A4, NB_A4, 'A', 'A',  // "*" padded with NULs
    0x00,                                // end of name
    0x00, 0x21,                          // type NBSTAT
    0x00, 0x01,                          // class IN
};
#undef NB_A4

namespace {
constexpr size_t kNameCountOffset = 56;  // behind the header, the answer name and its fixed fields
constexpr size_t kMinimumReply = 75;     // room for the count and one whole entry
constexpr size_t kEntrySize = 18;        // 15 name bytes, suffix, 2 flag bytes
}  // namespace

bool ParseNbstatName(const unsigned char* reply, size_t len, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = 0;
  if (len <= kNameCountOffset || len < kMinimumReply) return false;
  ByteReader r(reply, len, kNameCountOffset);
  uint8_t count = 0;
  if (!r.U8(count) || count == 0) return false;
  for (unsigned seen = 0; seen < count && r.Has(kEntrySize); ++seen) {
    std::string_view name;
    uint8_t suffix = 0, flags = 0;
    r.View(name, 15);
    r.U8(suffix);
    r.U8(flags);
    r.Skip(1);
    if (suffix != 0x00 || (flags & 0x80)) continue;
    // The name ends at its first NUL byte (a name that starts with one is empty), then loses its
    // blank padding.
    name = name.substr(0, name.find('\0'));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty()) continue;
    CopyBounded(name, out, size);
    return true;
  }
  return false;
}

}  // namespace tarvolis
