// The SMB exchange on hostile replies: the session framing of ReadNbssMessage, the check of the
// NEGOTIATE reply and the SESSION_SETUP reply reader, driven by SmbNameExchange through a socket
// pair whose far side sent the input (both replies, framed as they came) and closed.
// Input: 1 mode byte (bit 0: read frames with ReadNbssMessage alone), then the replies.
#include <string>

#include "probes/smb_name.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::RequireLoopbackOnlyNamespace("smb_exchange_fuzz");
  return 0;
}

namespace {

uint32_t FrameLength(const std::string_view& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 | static_cast<uint8_t>(s[at + 3]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t mode = in.Byte();
  const std::string_view sent = in.RestView();
  if (sent.size() > 3 * (tarvolis::kNbssBufferSize + 4)) return 0;

  fuzz::SocketPair pair;
  FUZZ_CHECK(pair.PeerSends(sent.data(), sent.size()));
  pair.PeerEnds();

  if (mode & 1) {
    // Frame after frame as sent; each message exactly its header's length, in a buffer of exactly
    // kNbssBufferSize bytes.
    auto buffer = std::make_unique<unsigned char[]>(tarvolis::kNbssBufferSize);
    size_t at = 0;
    for (;;) {
      const int32_t n = ReadNbssMessage(pair.reader(), buffer.get());
      if (n == 0) break;
      FUZZ_CHECK(at + 4 <= sent.size());
      const uint32_t length = FrameLength(sent, at);
      FUZZ_CHECK(n > 0 && static_cast<uint32_t>(n) == length && length <= tarvolis::kNbssBufferSize);
      FUZZ_CHECK(at + 4 + length <= sent.size());
      FUZZ_CHECK(std::memcmp(buffer.get(), sent.data() + at + 4, length) == 0);
      at += 4 + length;
    }
    return 0;
  }

  std::string name = "stale";
  const bool found = tarvolis::SmbNameExchange(pair.reader(), &name);
  const std::string asked = pair.PeerReceived();
  const auto negotiate = tarvolis::Smb2NegotiateRequest();
  const auto setup = tarvolis::Smb2SessionSetupRequest();
  // The NEGOTIATE always goes first; the SESSION_SETUP only after an SMB2 reply of a whole header.
  FUZZ_CHECK(asked.size() == negotiate.size() || asked.size() == negotiate.size() + setup.size());
  FUZZ_CHECK(std::memcmp(asked.data(), negotiate.data(), negotiate.size()) == 0);
  if (asked.size() > negotiate.size()) {
    FUZZ_CHECK(std::memcmp(asked.data() + negotiate.size(), setup.data(), setup.size()) == 0);
    FUZZ_CHECK(sent.size() >= 4 + 64);
    const uint32_t first = FrameLength(sent, 0);
    FUZZ_CHECK(first >= 64 && first <= tarvolis::kNbssBufferSize && static_cast<uint8_t>(sent[4]) == 0xFE);
  }
  if (!found) {
    FUZZ_CHECK(name.empty());
    return 0;
  }
  FUZZ_CHECK(asked.size() == negotiate.size() + setup.size());
  FUZZ_CHECK(name.size() >= 2);
  for (char c : name) FUZZ_CHECK(c >= 0x20 && c <= 0x7e);
  return 0;
}
