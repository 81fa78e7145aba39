// Small helpers shared by the host-name and multicast-discovery tests.
#pragma once

#include <arpa/inet.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "probes/engine_core.h"

namespace tarvolis::test {

inline uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The host-information record of a dotted address (all zero when there is none).
inline THostInfo HostRecord(const char* ip) {
  THostInfo info{};
  CopyHostInfo(inet_addr(ip), &info);
  return info;
}

// A log file of a lab device's daemon, read from the state folder of the lab the test runs in.
inline std::string LabDeviceLog(const std::string& device, const std::string& file) {
  const char* scanner = std::getenv("TARVOLIS_LAB_SCANNER");
  std::string lab = scanner ? scanner : "tvl-scan";
  lab = lab.substr(0, lab.rfind('-'));
  std::ifstream in("/var/lib/tarvolis-lab/" + lab + "/" + device + "/log/" + file);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace tarvolis::test
