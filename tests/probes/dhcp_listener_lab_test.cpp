// The DHCP listener in the lab: the lab's DHCP clients are recorded by hardware address while
// they ask the gateway for leases; the stop releases port 67 within its bound; a port held by
// another program leaves the listener off until it is free again.
#include "probes/dhcp_listener.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>

#include "probes/net_socket.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kNamedClient = "F0:18:98:11:77:11";    // lab-dhcp11, "LabVendor 11"
constexpr const char* kNumberedClient = "3c-5a-b4-12-77-12";  // 12345, "LabVendor 12"

std::string Vendor(const char* mac) {
  char out[128];
  return DhcpVendorForMac(mac, out, sizeof out) ? out : "";
}

std::string Name(const char* mac) {
  char out[128];
  return DhcpNameForMac(mac, out, sizeof out) ? out : "";
}

// A socket on UDP 67 without SO_REUSEADDR: while it is open nobody else can bind the port.
SocketFd HoldPort67() {
  SocketFd fd = OpenInetSocket(SOCK_DGRAM);
  const sockaddr_in any = InetAddress(0, 67);
  if (fd.valid() && bind(fd.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
    fd.Reset();
  return fd;
}

class ListenDhcpLab : public ::testing::Test {
 protected:
  void SetUp() override { ResetDhcpNamesForTest(); }
  void TearDown() override {
    DhcpListenerStop();
    ResetDhcpNamesForTest();
  }
};

TEST_F(ListenDhcpLab, RecordsTheNameAndVendorClassOfTheLabClientsByHardwareAddress) {
  ASSERT_EQ(DhcpListenerStart(), 1);
  EXPECT_EQ(DhcpListenerStart(), 1);
  EXPECT_TRUE(test::WaitUntil([] { return !Name(kNamedClient).empty() && !Vendor(kNumberedClient).empty(); },
                              test::kPatienceMs, 100))
      << "awaited both clients' requests; " << DhcpPacketCount() << " packets counted";
  EXPECT_EQ(Name(kNamedClient), "lab-dhcp11");
  EXPECT_EQ(Vendor("f0:18:98:11:77:11"), "LabVendor 11");
  EXPECT_EQ(Name(kNumberedClient), "");  // a name of digits only is not kept
  EXPECT_EQ(Vendor(kNumberedClient), "LabVendor 12");
  EXPECT_GE(DhcpPacketCount(), 2);
  EXPECT_EQ(DhcpNamedCount(), 1);

  const auto before = Clock::now();
  DhcpListenerStop();
  EXPECT_LT(test::MsSince(before), test::EndsWithinMs(kDhcpStopWaitMs));
  EXPECT_TRUE(HoldPort67().valid());
  // Stopped: the clients go on asking, nothing more is counted.
  const int32_t counted = DhcpPacketCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(DhcpPacketCount(), counted);
}

TEST_F(ListenDhcpLab, APortHeldByAnotherProgramLeavesTheListenerOffUntilItIsFree) {
  {
    SocketFd holder = HoldPort67();
    ASSERT_TRUE(holder.valid());
    EXPECT_EQ(DhcpListenerStart(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(DhcpPacketCount(), 0);
    EXPECT_EQ(DhcpNamedCount(), 0);
  }
  ASSERT_EQ(DhcpListenerStart(), 1);
  EXPECT_TRUE(test::WaitUntil([] { return !Vendor(kNamedClient).empty(); }, test::kPatienceMs, 100))
      << "awaited the named client's request; " << DhcpPacketCount() << " packets counted";
  EXPECT_EQ(Vendor(kNamedClient), "LabVendor 11");
}

}  // namespace
}  // namespace tarvolis
