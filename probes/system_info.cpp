// Computer facts from os-release, uname, /proc/cpuinfo and getifaddrs.
#include "probes/system_info.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tarvolis {
namespace {

constexpr size_t kMaxVersionText = 511;
// Bounds what is read from a system file; both files are a few kilobytes.
constexpr size_t kMaxFileBytes = 1 << 20;

std::string_view TrimBlanks(std::string_view s) {
  const char* blanks = " \t\r\n";
  size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

std::string ReadSmallFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string bytes;
  char buffer[4096];
  while (bytes.size() < kMaxFileBytes && in.read(buffer, sizeof buffer).gcount() > 0) {
    bytes.append(buffer, static_cast<size_t>(in.gcount()));
  }
  if (bytes.size() > kMaxFileBytes) bytes.resize(kMaxFileBytes);
  return bytes;
}

// Calls fn(line) for every line of text.
template <typename Fn>
void ForEachLine(std::string_view text, Fn fn) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (fn(line)) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::string OsReleaseValue(std::string_view osRelease, std::string_view key) {
  std::string value;
  bool found = false;
  ForEachLine(osRelease, [&](std::string_view line) {
    line = TrimBlanks(line);
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') {
      return false;
    }
    std::string_view raw = TrimBlanks(line.substr(key.size() + 1));
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
      raw = raw.substr(1, raw.size() - 2);
    }
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
      value += raw[i];
    }
    found = true;
    return true;
  });
  return found ? std::string(TrimBlanks(value)) : std::string();
}

std::string OsVersionFrom(std::string_view osRelease, std::string_view kernel) {
  std::string name = OsReleaseValue(osRelease, "NAME");
  std::string version = OsReleaseValue(osRelease, "VERSION");
  if (version.empty()) version = OsReleaseValue(osRelease, "VERSION_ID");
  std::string build(TrimBlanks(kernel));
  std::string text = name.empty() ? "Linux" : name;
  if (!version.empty()) text += " - " + version;
  if (!build.empty()) text += " (build " + build;
  if (text.size() > kMaxVersionText) text.resize(kMaxVersionText);
  if (!build.empty() && text.size() < kMaxVersionText) text += ")";
  return text;
}

std::string CpuNameFrom(std::string_view cpuinfo) {
  for (std::string_view key : {"model name", "Hardware", "Processor"}) {
    std::string value;
    ForEachLine(cpuinfo, [&](std::string_view line) {
      size_t colon = line.find(':');
      if (colon == std::string_view::npos || TrimBlanks(line.substr(0, colon)) != key) return false;
      value = std::string(TrimBlanks(line.substr(colon + 1)));
      return !value.empty();
    });
    if (!value.empty()) return value;
  }
  return {};
}

std::string AdapterNameIn(const std::vector<std::pair<std::string, std::string>>& addresses,
                          std::string_view ip) {
  if (ip.empty()) return {};
  for (const auto& [name, address] : addresses) {
    if (address == ip) return name;
  }
  return {};
}

void CopyToBuffer(std::string_view text, char* out, int32_t size) {
  if (out == nullptr || size < 1) return;
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace tarvolis

extern "C" {

int WindowsVersionText(char* out, int32_t size) {
  if (out == nullptr || size < 1) return 0;
  out[0] = '\0';
  std::string osRelease = tarvolis::ReadSmallFile("/etc/os-release");
  if (osRelease.empty()) osRelease = tarvolis::ReadSmallFile("/usr/lib/os-release");
  utsname uts{};
  std::string kernel = uname(&uts) == 0 ? std::string(uts.release) : std::string();
  tarvolis::CopyToBuffer(tarvolis::OsVersionFrom(osRelease, kernel), out, size);
  return 1;
}

int CpuNameText(char* out, int32_t size) {
  if (out == nullptr || size < 1) return 0;
  out[0] = '\0';
  std::string name = tarvolis::CpuNameFrom(tarvolis::ReadSmallFile("/proc/cpuinfo"));
  if (name.empty()) return 0;
  tarvolis::CopyToBuffer(name, out, size);
  return 1;
}

int AdapterNameForIp(const char* ip, char* out, int32_t size) {
  if (out == nullptr || size < 1) return 0;
  out[0] = '\0';
  if (ip == nullptr || ip[0] == '\0') return 0;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  std::vector<std::pair<std::string, std::string>> addresses;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || a->ifa_name == nullptr) {
      continue;
    }
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) {
      addresses.emplace_back(a->ifa_name, text);
    }
  }
  freeifaddrs(list);
  std::string name = tarvolis::AdapterNameIn(addresses, ip);
  if (name.empty()) return 0;
  tarvolis::CopyToBuffer(name, out, size);
  return 1;
}

}  // extern "C"
