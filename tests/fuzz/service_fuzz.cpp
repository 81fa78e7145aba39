// The service probes' readers on hostile answers: HttpHeaderValue, FindModelMarker, UnwrapCdata,
// FindNasModelToken (web responses), TuyaVerdict (TCP 6668), FormatBanner8081 (TCP 8081) and
// AddListEntry. Input = output size (1 byte), the bytes a service sent.
#include <string>

#include "probes/service_probes.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Gives the same bytes to each reader in turn and checks the size, termination and characters of
// what comes back. The text readers get a C string, while the readers for ports 6668 and 8081 get
// the raw bytes with their length, so a NUL does not end those. The first input byte sizes only
// the banner and list buffers.
bool TokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '_';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  // Nothing is added to the byte, so 0 stays possible and FormatBanner8081 is also tried with no
  // room at all.
  const size_t outSize = in.Byte();
  const std::vector<uint8_t> bytes = in.Rest();
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const fuzz::CText response(raw);

  const std::string server = tarvolis::HttpHeaderValue(response.c_str(), "server:");
  FUZZ_CHECK(server.size() < bytes.size() + 1 && server.find('\n') == std::string::npos);
  for (bool diagnostics : {false, true}) {
    const std::string model = tarvolis::FindModelMarker(response.c_str(), diagnostics);
    FUZZ_CHECK(model.size() <= 255);
    FUZZ_CHECK(tarvolis::UnwrapCdata(model).size() <= model.size());
  }

  fuzz::OutBuffer token(64);
  if (FindNasModelToken(response.c_str(), token.data()) == 1) {
    // 63 characters and the NUL fill the 64-byte buffer exactly.
    FUZZ_CHECK(token.Terminated() && token.Text().size() >= 4 && token.Text().size() <= 63);
    for (char c : token.Text()) FUZZ_CHECK(TokenChar(c));
  } else {
    FUZZ_CHECK(token.Terminated() && token.Text().empty());
  }

  FUZZ_CHECK(tarvolis::TuyaVerdict(bytes.data(), bytes.size()) != nullptr);

  fuzz::OutBuffer banner(outSize);
  tarvolis::FormatBanner8081(bytes.data(), bytes.size(), banner.data(), banner.size32());
  if (outSize) FUZZ_CHECK(banner.Terminated());

  fuzz::OutBuffer list(outSize);
  if (outSize) {
    // The list has to be a terminated string before the first entry goes in, and a buffer of size
    // 0 has no byte for that. "Server" takes 7 bytes with its NUL, so sizes 1 to 6 try an entry
    // that cannot fit whole.
    list.data()[0] = 0;
    tarvolis::AddListEntry(list.data(), list.size32(), "Server");
    tarvolis::AddListEntry(list.data(), list.size32(), response.c_str());
    FUZZ_CHECK(list.Terminated());
  }
  return 0;
}
