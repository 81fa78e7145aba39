// ICMP echo against the lab through both kinds of socket: nbopen .30 (TTL 64), nbwin .34
// (TTL 128), nbsilent .33 (drops IPv4), .38 absent.
#include "probes/icmp.h"

#include <gtest/gtest.h>

#include "probes/net_socket.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

uint32_t Addr(const char* text) {
  uint32_t ip = 0;
  EXPECT_TRUE(ParseIpv4(text, &ip)) << text;
  return ip;
}

constexpr char kPayload[] = "Tarvolis    ";  // 12 bytes, no terminator sent

TEST(NeighIcmpLab, RepliesCarryTheSendersTtl) {
  for (const IcmpSocketKind kind : {IcmpSocketKind::kDatagram, IcmpSocketKind::kRaw}) {
    const char* what = kind == IcmpSocketKind::kRaw ? "raw" : "datagram";
    IcmpEchoReply reply;
    ASSERT_TRUE(IcmpEchoVia(kind, Addr("192.168.77.30"), kPayload, 12, 1200, &reply)) << what;
    EXPECT_EQ(reply.ttl, 64) << what;
    // A measured round trip, not a clock reading: how short it is is no verdict of this test.
    EXPECT_GE(reply.rttMs, 0) << what;
    EXPECT_LT(reply.rttMs, test::EndsWithinMs(1200)) << what;
    ASSERT_TRUE(IcmpEchoVia(kind, Addr("192.168.77.34"), kPayload, 12, 1200, &reply)) << what;
    EXPECT_EQ(reply.ttl, 128) << what;
  }
  IcmpEchoReply reply;
  EXPECT_TRUE(IcmpEcho(Addr("192.168.77.30"), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 32, 400, &reply));
}

TEST(NeighIcmpLab, SilentAndAbsentHostsTimeOut) {
  constexpr int kWaitMs = 300;
  for (const char* ip : {"192.168.77.33", "192.168.77.38"}) {
    for (const IcmpSocketKind kind : {IcmpSocketKind::kDatagram, IcmpSocketKind::kRaw}) {
      IcmpEchoReply reply;
      const uint64_t start = EngineNowMs();
      EXPECT_FALSE(IcmpEchoVia(kind, Addr(ip), kPayload, 12, kWaitMs, &reply)) << ip;
      const uint64_t ms = EngineNowMs() - start;
      EXPECT_GE(ms, 290u) << ip;
      EXPECT_LT(ms, static_cast<uint64_t>(test::EndsWithinMs(kWaitMs))) << ip;
      EXPECT_EQ(reply.ttl, -1) << ip;
    }
  }
}

}  // namespace
}  // namespace tarvolis
