// Small helpers shared by the host-name and multicast-discovery tests.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "probes/engine_core.h"
#include "probes/multicast_discovery.h"
#include "tests/support/lab_guard.h"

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

// A UDP socket whose multicasts leave from the lab scanner's address (-1 when there is none), and
// the address of a multicast group's port to send them to.
inline int ScannerMulticastSocket() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  in_addr self{};
  inet_pton(AF_INET, kLabScannerIp, &self);
  setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &self, sizeof self);
  return fd;
}
inline sockaddr_in GroupPort(uint32_t groupHostOrder, uint16_t port) {
  sockaddr_in group{};
  group.sin_family = AF_INET;
  group.sin_port = htons(port);
  group.sin_addr.s_addr = htonl(groupHostOrder);
  return group;
}

// Multicasts one query for a name of its own from the lab scanner's address, behind everything
// sent before it, and returns that name: once the lab's mDNS listener has logged it, every query
// sent before it is in the log too, however busy the machine.
inline std::string SendMarkerQuery() {
  static int markers = 0;
  const std::string name = "marker" + std::to_string(getpid()) + "-" + std::to_string(++markers) + ".local";
  unsigned char query[512];
  const int32_t n = BuildMdnsQuery(name.c_str(), 0, query, sizeof query);
  const int fd = ScannerMulticastSocket();
  EXPECT_GE(fd, 0) << "no socket for the marker query";
  if (fd < 0) return name;
  const sockaddr_in group = GroupPort(kMdnsGroup, kMdnsPort);
  EXPECT_EQ(sendto(fd, query, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&group), sizeof group), n);
  close(fd);
  return name;
}

}  // namespace tarvolis::test
