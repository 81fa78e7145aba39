// SSDP and WS-Discovery message pieces: the unicast M-SEARCH, the reading of a reply's LOCATION
// header, the keyword classes of SSDP replies and the WS-Discovery Probe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvolis {

inline constexpr uint16_t kSsdpPort = 1900;

// Formats the M-SEARCH for host (dotted text) into out; returns its length, 0 when it does not fit.
size_t FormatSsdpSearch(const char* host, char* out, size_t size);

// A description location taken from an SSDP reply.
struct SsdpLocation {
  char host[128] = {};  // 1-127 characters, without the port
  int port = 80;
  char path[512] = {};  // starts with "/"
};

// Reads the "location:" header (name in any case, value up to CR LF, leading blanks skipped) of
// an SSDP reply. The value must start with "http://" in lower case; the host part runs to the next
// "/" (all of the rest with path "/" when there is none) and has 1-127 characters; the path has at
// most 511. A port outside 1-65535 or missing means 80. False when there is no usable location.
bool ParseSsdpLocation(std::string_view reply, SsdpLocation* out);

// What a UPnP description (the raw HTTP response) says: its modelName and its friendlyName when
// usable as a host name, each at most 255 characters, tags matched without regard to case.
struct UpnpDescription {
  char modelName[256] = {};      // "" when there is none
  char friendlyName[256] = {};   // "" when there is none or it is not usable
};
void ReadUpnpDescription(const char* response, UpnpDescription* out);

// The class of an SSDP reply from its lower-cased text: the first row of the keyword table that
// matches ("Amazon-Echo", ... "Stampante-Rete"), or null.
const char* SsdpKeywordClass(std::string_view lowerReply);

// The WS-Discovery Probe (April 2005, SOAP 1.2) without types or scopes, sent without terminator.
extern const std::string_view kWsdProbe;

}  // namespace tarvolis
