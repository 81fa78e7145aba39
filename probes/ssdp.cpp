#include "probes/ssdp.h"

#include <cstdio>

#include "probes/dns_message.h"
#include "probes/engine_core.h"

namespace tarvolis {

size_t FormatSsdpSearch(const char* host, char* out, size_t size) {
  const int n = std::snprintf(out, size,
                              "M-SEARCH * HTTP/1.1\r\nHOST: %s:1900\r\nMAN: \"ssdp:discover\"\r\n"
                              "MX: 1\r\nST: ssdp:all\r\nUSER-AGENT: Windows/10.0 UPnP/1.1 Quorvel/29\r\n\r\n",
                              host);
  return n > 0 && static_cast<size_t>(n) < size ? static_cast<size_t>(n) : 0;
}

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Position of needle (lower case) in text compared without regard to case, or npos.
size_t FindNoCase(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return std::string_view::npos;
  for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && Lower(text[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

struct KeywordClass {
  const char* words[3];
  bool all;  // every word must occur (else any one)
  const char* name;
};

constexpr KeywordClass kKeywordClasses[] = {
    {{"echo", "amzn", "wplay"}, false, "Amazon-Echo"},
    {{"firetv", "aft", nullptr}, false, "Amazon-FireTV"},
    {{"amazon", "alexa", nullptr}, false, "Amazon-Device"},
    {{"sonos", nullptr, nullptr}, false, "Sonos"},
    {{"roku", nullptr, nullptr}, false, "Roku"},
    {{"samsung", nullptr, nullptr}, false, "Samsung-TV"},
    {{"lg", "webos", nullptr}, true, "LG-webOS-TV"},
    {{"printer", "hp ", "epson"}, false, "Stampante-Rete"},
};

}  // namespace

bool ParseSsdpLocation(std::string_view reply, SsdpLocation* out) {
  const size_t at = FindNoCase(reply, "location:");
  if (at == std::string_view::npos) return false;
  std::string_view value = reply.substr(at + 9);
  value = value.substr(0, value.find("\r\n"));
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  constexpr std::string_view kScheme = "http://";
  if (value.substr(0, kScheme.size()) != kScheme) return false;
  value.remove_prefix(kScheme.size());
  const size_t slash = value.find('/');
  std::string_view host = value.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? "/" : value.substr(slash);
  if (host.empty() || host.size() > 127 || path.size() > 511) return false;
  // A URL holds no blank, control or NUL byte; one of them would cut or bend the request.
  for (std::string_view part : {host, path})
    for (char c : part)
      if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  out->port = 80;
  const size_t colon = host.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view digits = host.substr(colon + 1);
    // At most 5 digits are read, so the value cannot overflow; anything else means 80.
    int port = 0;
    bool ok = !digits.empty() && digits.size() <= 5;
    for (size_t i = 0; ok && i < digits.size(); ++i) {
      ok = digits[i] >= '0' && digits[i] <= '9';
      port = port * 10 + (digits[i] - '0');
    }
    if (ok && port >= 1 && port <= 65535) out->port = port;
    host = host.substr(0, colon);
    if (host.empty()) return false;
  }
  CopyBounded(host, out->host, sizeof out->host);
  CopyBounded(path, out->path, sizeof out->path);
  return true;
}

void ReadUpnpDescription(const char* response, UpnpDescription* out) {
  *out = UpnpDescription{};
  if (!ExtractBetween(response, "<modelname>", "</modelname>", out->modelName, sizeof out->modelName))
    out->modelName[0] = 0;
  if (!ExtractBetween(response, "<friendlyname>", "</friendlyname>", out->friendlyName,
                      sizeof out->friendlyName) ||
      !IsUsableHostName(out->friendlyName))
    out->friendlyName[0] = 0;
}

const char* SsdpKeywordClass(std::string_view lowerReply) {
  for (const KeywordClass& row : kKeywordClasses) {
    bool any = false, all = true;
    for (const char* word : row.words) {
      if (!word) continue;
      const bool found = lowerReply.find(word) != std::string_view::npos;
      any = any || found;
      all = all && found;
    }
    if (row.all ? all : any) return row.name;
  }
  return nullptr;
}

const std::string_view kWsdProbe =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:w=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
    "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\">"
    "<e:Header>"
    "<w:MessageID>urn:uuid:0a0a0a0a-0a0a-0a0a-0a0a-0a0a0a0a0a0a</w:MessageID>"
    "<w:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</w:To>"
    "<w:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</w:Action>"
    "</e:Header>"
    "<e:Body><d:Probe/></e:Body>"
    "</e:Envelope>";

}  // namespace tarvolis
