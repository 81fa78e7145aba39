// The ARP layer's two internal readers, reached by compiling its source into this harness: the
// reply packet (ParseReply) and a /proc/net/arp row (ParseArpRow). Input = mode (1 byte), bytes.
#include "probes/arp.cpp"  // NOLINT: the readers live in the file's anonymous namespace

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t mode = in.Byte();
  const std::vector<uint8_t> bytes = in.Rest();
  unsigned char mac[6] = {};
  if (mode & 1) {
    // A row is always cut from the read buffer, so even an empty one has a pointer.
    static const char kEmpty[1] = {};
    const std::string_view line(bytes.empty() ? kEmpty : reinterpret_cast<const char*>(bytes.data()),
                                bytes.size());
    if (tarvolis::ParseArpRow(line, "10.0.0.9", mac)) FUZZ_CHECK(!tarvolis::AllZero(mac));
  } else {
    const uint32_t target = inet_addr("10.0.0.9");
    if (tarvolis::ParseReply(bytes.data(), bytes.size(), target, mac)) FUZZ_CHECK(bytes.size() >= 18);
  }
  return 0;
}
