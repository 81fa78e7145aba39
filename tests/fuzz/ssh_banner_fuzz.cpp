// The SSH banner cut on hostile greetings: ReadSshBanner reads what a TCP 22 sent, here through a
// socket pair whose far side sent the input and closed. Input: 1 byte output size, then what the
// service sent.
#include <algorithm>
#include <string_view>

#include "probes/service_probes.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::RequireLoopbackOnlyNamespace("ssh_banner_fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const size_t outSize = in.Byte();
  const std::string_view sent = in.RestView();
  if (sent.size() > 65536) return 0;

  fuzz::SocketPair pair;
  FUZZ_CHECK(pair.PeerSends(sent.data(), sent.size()));
  pair.PeerEnds();
  fuzz::OutBuffer out(outSize);
  tarvolis::ReadSshBanner(pair.reader(), out.data(), out.size32());
  if (outSize == 0) return 0;
  FUZZ_CHECK(out.Terminated());

  // One receive of at most 255 bytes, cut at the first CR, LF or NUL, then to the caller's size.
  std::string_view expected = sent.empty() ? std::string_view(tarvolis::kSshNoBannerText) : sent.substr(0, 255);
  if (!sent.empty()) {
    expected = expected.substr(0, expected.find_first_of(std::string_view("\r\n\0", 3)));
  }
  expected = expected.substr(0, outSize - 1);
  FUZZ_CHECK(out.Text() == expected);
  return 0;
}
