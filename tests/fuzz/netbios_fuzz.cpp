// ParseNbstatName on hostile node-status replies: input = output size (1 byte), reply.
#include "probes/netbios.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const size_t outSize = 1 + in.Byte() % 64;
  const std::vector<uint8_t> reply = in.Rest();
  fuzz::OutBuffer out(outSize);
  const bool found = tarvolis::ParseNbstatName(reply.data(), reply.size(), out.data(), outSize);
  FUZZ_CHECK(out.Terminated());
  if (!found) FUZZ_CHECK(out.Text().empty());
  // With room for at least one character a name found is not empty.
  if (found && outSize > 1) FUZZ_CHECK(!out.Text().empty());
  if (found) FUZZ_CHECK(reply.size() >= 75 && out.Text().size() <= 15);
  return 0;
}
