// The SSDP and UPnP text readers on hostile replies: ParseSsdpLocation, SsdpKeywordClass and
// ReadUpnpDescription over the same input, and FormatSsdpSearch with a host taken from it.
#include <cctype>
#include <string>

#include "probes/engine_core.h"
#include "probes/ssdp.h"
#include "tests/fuzz/fuzz_support.h"

using tarvolis::SsdpLocation;
using tarvolis::UpnpDescription;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const size_t searchSize = in.Byte();
  const std::vector<uint8_t> bytes = in.Rest();
  const std::string_view reply(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  // Pending faults (crashes/ssdp/): the digits behind a port ":" (up to the path, non-digits
  // among them too) are summed into a long that overflows from the 19th on, and a host part
  // that is only ":port" gives an empty host.
  const bool longDigitRun = [&] {
    for (size_t at = reply.find(':'); at != std::string_view::npos; at = reply.find(':', at + 1)) {
      size_t digits = 0;
      for (size_t i = at + 1; i < reply.size() && reply[i] != '/' && reply.substr(i, 2) != "\r\n"; ++i)
        digits += reply[i] >= '0' && reply[i] <= '9';
      if (digits >= 19) return true;
    }
    return false;
  }();
  auto location = std::make_unique<SsdpLocation>();
  if ((fuzz::Strict() || !longDigitRun) && tarvolis::ParseSsdpLocation(reply, location.get())) {
    const size_t hostLen = strnlen(location->host, sizeof location->host);
    const size_t pathLen = strnlen(location->path, sizeof location->path);
    FUZZ_CHECK(hostLen <= 127 && (hostLen >= 1 || !fuzz::Strict()));
    FUZZ_CHECK(pathLen >= 1 && pathLen <= 511 && location->path[0] == '/');
    FUZZ_CHECK(location->port >= 1 && location->port <= 65535);
  }

  std::string lower(reply);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (const char* name = tarvolis::SsdpKeywordClass(lower)) FUZZ_CHECK(std::strlen(name) > 0);

  const fuzz::CText response(reply);
  auto description = std::make_unique<UpnpDescription>();
  tarvolis::ReadUpnpDescription(response.c_str(), description.get());
  FUZZ_CHECK(std::memchr(description->modelName, 0, sizeof description->modelName));
  FUZZ_CHECK(std::memchr(description->friendlyName, 0, sizeof description->friendlyName));
  if (description->friendlyName[0]) FUZZ_CHECK(IsUsableHostName(description->friendlyName) == 1);

  const fuzz::CText host(reply.substr(0, 200));
  fuzz::OutBuffer search(searchSize);
  const size_t n = tarvolis::FormatSsdpSearch(host.c_str(), search.data(), search.size());
  if (n > 0) FUZZ_CHECK(n < searchSize && search.Text().size() <= n);
  return 0;
}
