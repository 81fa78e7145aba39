// ParseSnmpSysName on hostile SNMP replies: input = output size (1 byte), reply.
#include "probes/snmp.h"
#include "tests/fuzz/fuzz_support.h"

// Parses one reply into a buffer of 1 to 160 bytes and checks that the text is terminated, and
// empty when no name was found.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const size_t outSize = 1 + in.Byte() % 160;
  const std::vector<uint8_t> reply = in.Rest();
  fuzz::OutBuffer out(outSize);
  const bool found = tarvolis::ParseSnmpSysName(reply.data(), reply.size(), out.data(), outSize);
  FUZZ_CHECK(out.Terminated());
  if (!found) FUZZ_CHECK(out.Text().empty());
  // Buffers of 129 bytes or more could hold a longer text, so only there does this limit add to
  // the termination check.
  FUZZ_CHECK(out.Text().size() <= 127);
  return 0;
}
