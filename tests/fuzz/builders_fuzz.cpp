// The message builders fed with texts from the network (names from replies become queries):
// BuildMdnsQuery read back with DecodeDnsName, BuildEchoRequest and FormatPortList, each into an
// output of exactly the size given. Input = size (2 bytes), flags (1 byte), name or payload.
#include <string>

#include "probes/engine_core.h"
#include "probes/icmp.h"
#include "probes/multicast_discovery.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The name the query should carry: the labels of 1-63 bytes, joined by ".".
std::string ExpectedName(std::string_view name) {
  std::string out;
  while (!name.empty()) {
    const size_t dot = name.find('.');
    const std::string_view label = name.substr(0, dot);
    name = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (label.empty() || label.size() > 63) continue;
    if (!out.empty()) out += '.';
    out += label;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const size_t outSize = in.U16() % 1100;
  const uint8_t flags = in.Byte();
  const std::vector<uint8_t> bytes = in.Rest();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  {
    const fuzz::CText name(text);
    std::vector<unsigned char> out(outSize);
    const int32_t n = BuildMdnsQuery(name.c_str(), flags & 1, out.data(), static_cast<int32_t>(outSize));
    FUZZ_CHECK(n >= 0 && static_cast<size_t>(n) <= outSize);
    if (n > 0) {
      const std::string expected = ExpectedName(name.c_str());
      FUZZ_CHECK(n >= 17 && static_cast<size_t>(n) == 17 + expected.size() + (expected.empty() ? 0 : 1));
      fuzz::OutBuffer decoded(1024);
      FUZZ_CHECK(DecodeDnsName(out.data(), n, 12, decoded.data(), decoded.size32()) == n - 4);
      FUZZ_CHECK(decoded.Text() == expected);
    }
  }
  {
    std::vector<unsigned char> out(outSize);
    const size_t n = tarvolis::BuildEchoRequest(0x1234, flags, bytes.data(), bytes.size(), out.data(), outSize);
    FUZZ_CHECK(n <= outSize);
    if (n) FUZZ_CHECK(n == 8 + bytes.size() && tarvolis::InternetChecksum(out.data(), n) == 0);
  }
  {
    std::vector<int> ports;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) ports.push_back(bytes[i] << 8 | bytes[i + 1]);
    fuzz::OutBuffer out(outSize);
    FormatPortList(ports.data(), static_cast<int32_t>(ports.size()), flags & 2, out.data(), out.size32());
    if (outSize) FUZZ_CHECK(out.Terminated());
  }
  return 0;
}
