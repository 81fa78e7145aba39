// DecodeDnsName on hostile messages: input = offset (2 bytes), output size (1 byte), message.
// Checks the documented results and that the output stays terminated inside its size, and that
// the offset returned does not depend on the room given for the text.
#include <cstring>
#include <string>

#include "probes/engine_core.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The documented decoding, written plainly over indices: the end offset and the text that an
// output of size bytes receives (labels that do not fit with their dot and terminator are left out).
int Reference(const std::vector<uint8_t>& msg, int32_t offset, size_t size, std::string* text) {
  const size_t len = msg.size();
  if (static_cast<size_t>(offset) >= len) return offset + 1;
  size_t pos = static_cast<size_t>(offset);
  int after = -1, jumps = 0;
  for (;;) {
    if (pos >= len) return static_cast<int>(len) + 1;
    const uint8_t n = msg[pos++];
    if (n == 0) break;
    if (n >= 192) {
      if (pos >= len || ++jumps > 16) return -1;
      const size_t target = static_cast<size_t>(n & 0x3f) << 8 | msg[pos++];
      if (after < 0) after = static_cast<int>(pos);
      if (target >= len) return -1;
      pos = target;
      continue;
    }
    if (n >= 64 || pos + n > len) return -1;
    if (text->size() + n + 2 <= size) {
      if (!text->empty()) *text += '.';
      text->append(reinterpret_cast<const char*>(msg.data() + pos), n);
    }
    pos += n;
  }
  return after >= 0 ? after : static_cast<int>(pos);
}

}  // namespace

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

  if (!msg.data()) return 0;
  std::string expected;
  FUZZ_CHECK(Reference(msg, offset, wide.size(), &expected) == ret);
  if (ret >= 0 && ret <= len)
    FUZZ_CHECK(std::memcmp(wide.data(), expected.data(), expected.size()) == 0 &&
               wide.data()[expected.size()] == 0);
  return 0;
}
