// ByteReader driven by the input as a program of reads over the input's own tail: every read
// must succeed exactly when its bytes lie inside the buffer, a failure must stay, and the
// position of a working reader never leaves the buffer. Input = program length (1 byte), program, buffer.
#include <string_view>

#include "probes/byte_reader.h"
#include "tests/fuzz/fuzz_support.h"

using tarvolis::ByteReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t programLen = std::min<size_t>(data[0], size - 1);
  const uint8_t* program = data + 1;
  const std::vector<uint8_t> buffer(data + 1 + programLen, data + size);
  const size_t start = programLen ? program[0] % (buffer.size() + 2) : 0;
  ByteReader r(buffer.data(), buffer.size(), start);
  bool failed = !r.ok();
  FUZZ_CHECK(failed == (buffer.data() ? start > buffer.size() : start > 0));

  for (size_t i = 1; i < programLen; ++i) {
    const uint8_t op = program[i];
    const size_t arg = op >> 3;  // 0-31
    const size_t before = r.pos();
    const size_t left = failed ? 0 : r.size() - before;
    FUZZ_CHECK(r.remaining() == left && r.Has(arg) == (!failed && arg <= left));
    size_t want = 0;
    bool got = false;
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    unsigned char copy[32];
    std::string_view view;
    switch (op & 7) {
      case 0: want = 1; got = r.U8(u8); break;
      case 1: want = 2; got = r.U16be(u16); break;
      case 2: want = 4; got = r.U32le(u32); break;
      case 3: want = arg; got = r.Bytes(copy, arg); break;
      case 4: want = arg; got = r.View(view, arg); break;
      case 5: want = arg; got = r.Skip(arg); break;
      case 6: want = 1; got = r.PeekU8(u8); break;
      case 7: {
        got = r.Seek(arg);
        FUZZ_CHECK(got == (!failed && arg <= r.size()));
        if (got) FUZZ_CHECK(r.pos() == arg);
        failed = failed || !got;
        continue;
      }
    }
    FUZZ_CHECK(got == (!failed && want <= left));
    if (got) {
      const size_t moved = (op & 7) == 6 ? 0 : want;
      FUZZ_CHECK(r.pos() == before + moved);
      if ((op & 7) == 4) FUZZ_CHECK(view.size() == arg && (arg == 0 || view.data() == reinterpret_cast<const char*>(buffer.data()) + before));
      if ((op & 7) == 0 || (op & 7) == 6) FUZZ_CHECK(u8 == buffer[before]);
    }
    failed = failed || !got;
    // (A reader made with a start past the end keeps that start as its position, failed.)
    FUZZ_CHECK(r.ok() == !failed && (failed || r.pos() <= r.size()));
    FUZZ_CHECK(r.AtEnd() == (failed || r.pos() == r.size()));
  }
  return 0;
}
