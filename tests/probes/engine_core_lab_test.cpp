// The engine core against the lab's hosts (tools/lab/devices/2*.sh):
// .20 web server (lighttpd), .21 SSH server, .22 refuses every TCP connect, .23 drops every IPv4
// packet but answers ARP, .24 trickles an HTTP answer one byte every 100 ms without end.
#include <linux/capability.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>

#include "probes/arp.h"
#include "probes/engine_core.h"
#include "probes/net_socket.h"
#include "tests/probes/engine_core_ip.h"
#include "tests/support/lab_guard.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

constexpr const char* kWeb = "192.168.77.20";
constexpr const char* kSsh = "192.168.77.21";
constexpr const char* kClosed = "192.168.77.22";
constexpr const char* kSilent = "192.168.77.23";
constexpr const char* kTrickle = "192.168.77.24";
constexpr const char* kNobody = "192.168.77.29";

using test::EndsWithinMs;
using test::Ip;

// A limit so long that a call ending before half of it has not waited it out, however busy the
// machine.
constexpr int kLongLimitMs = 10000;
constexpr uint64_t kAtOnceMs = kLongLimitMs / 2;

// Removes the kernel's neighbour entry for ip, so that the next resolution really asks the wire.
void ForgetNeighbour(uint32_t ip) {
  SocketFd fd = OpenInetSocket(SOCK_DGRAM);
  arpreq req{};
  auto* pa = reinterpret_cast<sockaddr_in*>(&req.arp_pa);
  pa->sin_family = AF_INET;
  pa->sin_addr.s_addr = ip;
  std::strcpy(req.arp_dev, "eth0");
  ioctl(fd.get(), SIOCDARP, &req);  // fails harmlessly when there is no entry
}

class EngineLab : public testing::Test {
 protected:
  static void SetUpTestSuite() { ProbeEngineInit(); }
};

TEST_F(EngineLab, RouteLocalAddressIsTheScanners) {
  char out[64];
  EXPECT_EQ(GetRouteLocalIp(out), 1);
  EXPECT_STREQ(out, test::kLabScannerIp);
  EXPECT_EQ(ProbeEngineInit(), Ip(test::kLabScannerIp));
  EXPECT_TRUE(EngineLocalIpValid());
}

TEST_F(EngineLab, TcpConnectOpenRefusedAndSilent) {
  // Answers, accepting or refusing, come at once, long before the limit; silence takes the
  // whole limit.
  constexpr int kSilentMs = 300;
  struct {
    const char* ip;
    int port;
    int ms;
    ConnectResult result;
    uint64_t maxMs;
    uint64_t minMs;
  } cases[] = {
      {kWeb, 80, kLongLimitMs, ConnectResult::kConnected, kAtOnceMs, 0},
      {kSsh, 22, kLongLimitMs, ConnectResult::kConnected, kAtOnceMs, 0},
      {kClosed, 80, kLongLimitMs, ConnectResult::kRefused, kAtOnceMs, 0},
      {kWeb, 81, kLongLimitMs, ConnectResult::kRefused, kAtOnceMs, 0},
      {kSilent, 80, kSilentMs, ConnectResult::kTimeout, EndsWithinMs(kSilentMs), 290},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.ip) + ":" + std::to_string(c.port);
    uint64_t start = EngineNowMs();
    EXPECT_EQ(TcpConnectTest(c.ip, c.port, c.ms), c.result == ConnectResult::kConnected ? 1 : 0) << what;
    uint64_t took = EngineNowMs() - start;
    EXPECT_LT(took, c.maxMs) << what;
    EXPECT_GE(took, c.minMs) << what;
    start = EngineNowMs();
    EXPECT_EQ(ConnectTcp(Ip(c.ip), static_cast<uint16_t>(c.port), c.ms), c.result) << what;
    took = EngineNowMs() - start;
    EXPECT_LT(took, c.maxMs) << what;
  }
  EXPECT_EQ(TcpPortOpen(kWeb, 80), 1);
  EXPECT_EQ(TcpPortOpen(kClosed, 80), 0);
  EXPECT_EQ(TcpConnectTest("not an address", 80, 100), 0);
  EXPECT_EQ(TcpConnectTest(kWeb, 0, 100), 0);
}

TEST_F(EngineLab, HttpGetReturnsStatusHeadersAndBody) {
  static char out[kHttpGetBufferSize];
  const int n = HttpGet(kWeb, 80, "/", out, 1000);
  ASSERT_GT(n, 0);
  EXPECT_EQ(static_cast<size_t>(n), std::strlen(out));
  const std::string r(out);
  EXPECT_EQ(r.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << r;
  EXPECT_NE(r.find("\r\nServer: LabHttpd/1.4\r\n"), std::string::npos) << r;
  char title[128];
  EXPECT_EQ(ExtractBetween(out, "<title>", "</title>", title, sizeof title), 1);
  EXPECT_STREQ(title, "Lab Storage Console");
}

TEST_F(EngineLab, HttpGetFillsAtMostTheBufferAndTerminatesIt) {
  static char out[kHttpGetBufferSize + 16];
  std::memset(out, 'z', sizeof out);
  EXPECT_EQ(HttpGet(kWeb, 80, "/big.txt", out, 1000), kHttpGetBufferSize - 1);
  EXPECT_EQ(out[kHttpGetBufferSize - 1], 0);
  for (size_t i = kHttpGetBufferSize; i < sizeof out; ++i) ASSERT_EQ(out[i], 'z') << i;
}

TEST_F(EngineLab, HttpGetAgainstATricklingPeerEndsAtTwiceTheLimit) {
  static char out[kHttpGetBufferSize];
  static constexpr int kLimitMs = 500;
  // The connect, the request and the two limits of the answer.
  constexpr int64_t kEndsWithinMs = EndsWithinMs(3 * kLimitMs);
  const uint64_t start = EngineNowMs();
  auto pending =
      std::async(std::launch::async, [] { return HttpGet(kTrickle, 80, "/", out, kLimitMs); });
  if (pending.wait_for(std::chrono::milliseconds(kEndsWithinMs)) != std::future_status::ready) {
    // The call would run for minutes at 10 bytes a second: fail now instead of hanging the run.
    std::fprintf(stderr, "HttpGet did not end against the trickling peer\n");
    std::_Exit(1);
  }
  const int n = pending.get();
  const uint64_t took = EngineNowMs() - start;
  EXPECT_GT(n, 0);
  EXPECT_EQ(std::string(out).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_GE(took, static_cast<uint64_t>(2 * kLimitMs) - 10);
  EXPECT_LE(took, static_cast<uint64_t>(kEndsWithinMs));
}

TEST_F(EngineLab, HttpGetFailsCleanly) {
  static char out[kHttpGetBufferSize];
  const std::string longPath = "/" + std::string(600, 'p');
  const std::string fitting = "/" + std::string(400, 'p');
  // What fails before any wait, or at a reset, ends long before a long limit; silence ends at
  // the connect's limit.
  constexpr int kSilentMs = 300;
  struct {
    const char* what;
    const char* host;
    int port;
    const char* path;
    int ms;
    uint64_t maxMs;
  } cases[] = {
      {"path too long for the request", kWeb, 80, longPath.c_str(), kLongLimitMs, kAtOnceMs},
      {"host not a dotted address", "web.lab", 80, "/", kLongLimitMs, kAtOnceMs},
      {"refused", kClosed, 80, "/", kLongLimitMs, kAtOnceMs},
      {"silent", kSilent, 80, "/", kSilentMs, EndsWithinMs(kSilentMs)},
      {"bad port", kWeb, 70000, "/", kLongLimitMs, kAtOnceMs},
  };
  for (const auto& c : cases) {
    std::strcpy(out, "junk");
    const uint64_t start = EngineNowMs();
    EXPECT_EQ(HttpGet(c.host, c.port, c.path, out, c.ms), 0) << c.what;
    EXPECT_STREQ(out, "") << c.what;
    EXPECT_LT(EngineNowMs() - start, c.maxMs) << c.what;
  }
  // A long path that still fits is sent whole: the server answers it (404).
  EXPECT_GT(HttpGet(kWeb, 80, fitting.c_str(), out, 1000), 0);
  EXPECT_EQ(std::string(out).rfind("HTTP/1.1 404", 0), 0u) << out;
}

TEST_F(EngineLab, ArpGivesTheConfiguredHardwareAddress) {
  struct {
    const char* ip;
    int found;
    const char* mac;
  } cases[] = {
      {kWeb, 1, "00:11:32:4A:77:20"},
      {kSilent, 1, "00:1B:63:84:77:23"},  // drops IPv4, still answers ARP
      {test::kLabGatewayIp, 1, "38:10:D5:77:00:01"},
      {test::kLabScannerIp, 1, "00:1B:21:77:00:10"},  // our own address
      {kNobody, 0, ""},
      {"10.1.2.3", 0, ""},  // not on the link: never asked for
      {"garbage", 0, ""},
  };
  for (const auto& c : cases) {
    char out[32];
    std::strcpy(out, "junk");
    EXPECT_EQ(ArpMacString(c.ip, out), c.found) << c.ip;
    EXPECT_STREQ(out, c.mac) << c.ip;
  }
}

TEST_F(EngineLab, ArpRawRequestAndKernelResolutionAgree) {
  unsigned char raw[6] = {0}, kernel[6] = {0};
  ForgetNeighbour(Ip(kClosed));
  ASSERT_FALSE(ArpTableLookup(Ip(kClosed), kernel));
  ASSERT_EQ(ArpRequestRaw(Ip(kSsh), raw, 1000), ArpResult::kAnswered);
  ASSERT_EQ(ArpResolveByKernel(Ip(kClosed), kernel, 1000), ArpResult::kAnswered);
  char text[32];
  FormatMacText(raw, text);
  EXPECT_STREQ(text, "B8:27:EB:5C:77:21");
  FormatMacText(kernel, text);
  EXPECT_STREQ(text, "3C:D9:2B:6E:77:22");
  EXPECT_TRUE(ArpTableLookup(Ip(kClosed), kernel));

  constexpr int kWaitMs = 400;
  const uint64_t start = EngineNowMs();
  EXPECT_EQ(ArpResolveByKernel(Ip(kNobody), kernel, kWaitMs), ArpResult::kNoAnswer);
  EXPECT_EQ(ArpRequestRaw(Ip(kNobody), raw, kWaitMs), ArpResult::kNoAnswer);
  EXPECT_LE(EngineNowMs() - start, static_cast<uint64_t>(EndsWithinMs(2 * kWaitMs)));
}

// Drops CAP_NET_RAW from the calling process's effective set (as for a program without setcap).
bool DropRawCapability() {
  __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &head, data) != 0) return false;
  data[CAP_NET_RAW / 32].effective &= ~(1u << (CAP_NET_RAW % 32));
  return syscall(SYS_capset, &head, data) == 0;
}

// Without CAP_NET_RAW the query falls back to the kernel's own resolution.
TEST_F(EngineLab, ArpWithoutRawCapabilityUsesTheKernel) {
  ForgetNeighbour(Ip(kWeb));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    unsigned char mac[6];
    char text[32];
    int code = 0;
    if (!DropRawCapability()) code = 10;
    else if (ArpRequestRaw(Ip(kWeb), mac, 300) != ArpResult::kNotPermitted) code = 11;
    else if (ArpMacString(kWeb, text) != 1) code = 12;
    else if (std::strcmp(text, "00:11:32:4A:77:20") != 0) code = 13;
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no capset, 11 raw still allowed, 12 no answer, 13 wrong MAC";
}

TEST_F(EngineLab, JoinMdnsGroupOnTheLabInterface) {
  SocketFd fd = OpenInetSocket(SOCK_DGRAM);
  ASSERT_TRUE(fd.valid());
  EXPECT_EQ(JoinMdnsGroup(fd.get()), 1);
  EXPECT_EQ(JoinMdnsGroup(-1), 0);
}

}  // namespace
}  // namespace tarvolis
