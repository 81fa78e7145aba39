// The one rule of the addresses the program probes, records and shows: hosts 1-254 of the local
// /24, only on a "192." network; for packed addresses and for texts.
#include <gtest/gtest.h>

#include "model/local_address.h"
#include "probes/net_socket.h"

namespace tarvolis {
namespace {

TEST(LocalSubnet, HostsOneTo254OfTheLocal192Slash24Only) {
  struct Case {
    const char* ip;
    const char* local;
    bool inside;
  } cases[] = {
      {"192.168.77.1", "192.168.77.10", true},
      {"192.168.77.254", "192.168.77.10", true},
      {"192.168.77.10", "192.168.77.10", true},  // our own address: the callers skip it
      {"192.168.77.0", "192.168.77.10", false},
      {"192.168.77.255", "192.168.77.10", false},
      {"192.168.78.5", "192.168.77.10", false},
      {"192.169.77.5", "192.168.77.10", false},
      {"203.0.113.7", "192.168.77.10", false},
      {"10.0.0.5", "10.0.0.9", false},  // not a 192. network: nothing is ours
      {"192.168.77.5", "127.0.0.1", false},
      {"192.168.77.05", "192.168.77.10", false},
      {"192.168.77", "192.168.77.10", false},
      {"192.168.77.5 ", "192.168.77.10", false},
      {"", "192.168.77.10", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsLocalSubnetHostText(c.ip, c.local), c.inside) << c.ip << " / " << c.local;
    EXPECT_EQ(IsLocalSubnetHost(AsciiText(c.ip), AsciiText(c.local)), c.inside) << c.ip;
  }
  EXPECT_FALSE(IsLocalSubnetHost(u"192.168.77.\u0661", u"192.168.77.10"));
  EXPECT_FALSE(IsLocalSubnetHostText(nullptr, "192.168.77.10"));
}

}  // namespace
}  // namespace tarvolis
