// DecodeDnsName on hostile messages: input = offset (2 bytes), output size (1 byte), message.
// Checks the documented results and that the output stays terminated inside its size, and that
// the offset returned does not depend on the room given for the text.
#include <cstring>

#include "probes/engine_core.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const int32_t offset = in.U16() % 600;  // mostly inside, sometimes at or past the end
  const size_t outSize = in.Byte();
  const std::vector<uint8_t> msg = in.Rest();
  const int32_t len = static_cast<int32_t>(msg.size());

  fuzz::OutBuffer out(outSize);
  const int ret = DecodeDnsName(msg.data(), len, offset, out.data(), out.size32());
  if (!msg.data()) {  // an empty message comes without bytes at all
    FUZZ_CHECK(ret == -1);
  } else if (offset >= len) {
    FUZZ_CHECK(ret == offset + 1);
  } else {
    FUZZ_CHECK(ret == -1 || (ret > offset && ret <= len + 1));
  }
  if (outSize > 0) FUZZ_CHECK(out.Terminated());

  // The same name with ample room ends at the same offset.
  fuzz::OutBuffer wide(1024);
  const int again = DecodeDnsName(msg.data(), len, offset, wide.data(), wide.size32());
  FUZZ_CHECK(again == ret);
  FUZZ_CHECK(wide.Terminated());
  if (outSize > 0) FUZZ_CHECK(out.Text().size() < outSize);
  return 0;
}
