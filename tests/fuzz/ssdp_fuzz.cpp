// The SSDP and UPnP text readers on hostile replies: ParseSsdpLocation, SsdpKeywordClass and
// ReadUpnpDescription over the same input, and FormatSsdpSearch with a host taken from it.
#include <cctype>
#include <string>

#include "probes/engine_core.h"
#include "probes/ssdp.h"
#include "tests/fuzz/fuzz_support.h"

using tarvolis::SsdpLocation;
using tarvolis::UpnpDescription;

// Runs one reply through three independent readers, then formats a search request with its first
// 200 bytes as the host. The location reader gets the bytes with their length, the keyword reader
// a lowered copy and the description reader a C string. The first input byte sets only the size of
// the search buffer, 0 included.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const size_t searchSize = in.Byte();
  const std::vector<uint8_t> bytes = in.Rest();
  const std::string_view reply(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  auto location = std::make_unique<SsdpLocation>();
  if (tarvolis::ParseSsdpLocation(reply, location.get())) {
    // strnlen stops at the end of the array, so a text left without its NUL is not read past the
    // field.
    const size_t hostLen = strnlen(location->host, sizeof location->host);
    const size_t pathLen = strnlen(location->path, sizeof location->path);
    FUZZ_CHECK(hostLen >= 1 && hostLen <= 127);
    FUZZ_CHECK(pathLen >= 1 && pathLen <= 511 && location->path[0] == '/');
    FUZZ_CHECK(location->port >= 1 && location->port <= 65535);
    // No blank, control or NUL byte may reach the request made from it.
    for (std::string_view part : {std::string_view(location->host, hostLen), std::string_view(location->path, pathLen)})
      for (char c : part) FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && c != 0x7f);
  }

  std::string lower(reply);
  // The cast to unsigned char is needed because bytes from 0x80 up may be negative as char, which
  // tolower does not accept.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (const char* name = tarvolis::SsdpKeywordClass(lower)) FUZZ_CHECK(std::strlen(name) > 0);

  const fuzz::CText response(reply);
  auto description = std::make_unique<UpnpDescription>();
  tarvolis::ReadUpnpDescription(response.c_str(), description.get());
  FUZZ_CHECK(std::memchr(description->modelName, 0, sizeof description->modelName));
  FUZZ_CHECK(std::memchr(description->friendlyName, 0, sizeof description->friendlyName));
  // An empty friendly name is a valid result, so only a filled one has to pass the host name rule.
  if (description->friendlyName[0]) FUZZ_CHECK(IsUsableHostName(description->friendlyName) == 1);

  const fuzz::CText host(reply.substr(0, 200));
  fuzz::OutBuffer search(searchSize);
  const size_t n = tarvolis::FormatSsdpSearch(host.c_str(), search.data(), search.size());
  // The length has to leave a byte for the NUL: with searchSize 100, n may be 99 at most. On 0 the
  // buffer is not looked at.
  if (n > 0) FUZZ_CHECK(n < searchSize && search.Text().size() <= n);
  return 0;
}
