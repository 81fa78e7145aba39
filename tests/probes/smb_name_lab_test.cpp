// The SMB computer-name probe against the lab (tools/lab/devices/25-28): samba's smbd named
// LABFILER on .25, a scripted peer on .26 whose replies are damaged in turn, a host refusing
// every connect on .28 and one dropping every packet on .27.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "probes/smb_name.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

constexpr const char* kFiler = "192.168.77.25";
constexpr const char* kDamaged = "192.168.77.26";
constexpr const char* kRefusing = "192.168.77.28";
constexpr const char* kDropping = "192.168.77.27";
// The damaged peer's kinds of reply, one per connection in turn.
constexpr int kDamageKinds = 7;
// The longest a probe may take: the connect wait and the two whole-reply limits.
constexpr int64_t kProbeLimitMs = kSmbWaitMs + 2 * kSmbReplyLimitMs;

using test::EndsWithinMs;
using test::MsSince;

struct Probe {
  int rc;
  std::string name;
  int64_t ms;
};

Probe ProbeSmb(const char* ip, int32_t size = 128) {
  char out[129];
  std::fill(out, out + sizeof out, 'x');
  const auto start = std::chrono::steady_clock::now();
  const int rc = SmbNtlmHostName(ip, out, size);
  const int64_t ms = MsSince(start);
  EXPECT_EQ(out[size], 'x') << "wrote past the buffer for " << ip;
  return {rc, out, ms};
}

TEST(SmbLab, FileServerGivesItsNetbiosName) {
  const Probe p = ProbeSmb(kFiler);
  EXPECT_EQ(p.rc, 1);
  EXPECT_EQ(p.name, "LABFILER");
  EXPECT_LT(p.ms, EndsWithinMs(kProbeLimitMs));
  // A small buffer gets the name cut, still terminated.
  const Probe cut = ProbeSmb(kFiler, 5);
  EXPECT_EQ(cut.rc, 1);
  EXPECT_EQ(cut.name, "LABF");
}

TEST(SmbLab, HostsWithoutFileSharingGiveNothingWithinTheConnectLimit) {
  const Probe refused = ProbeSmb(kRefusing);
  EXPECT_EQ(refused.rc, 0);
  EXPECT_EQ(refused.name, "");
  // A reset ends the connect at once, before the connect wait would (a wait for it measures
  // kSmbWaitMs or more; a clock tick of margin).
  EXPECT_LT(refused.ms, kSmbWaitMs - 20);

  const Probe dropped = ProbeSmb(kDropping);
  EXPECT_EQ(dropped.rc, 0);
  EXPECT_EQ(dropped.name, "");
  EXPECT_GE(dropped.ms, kSmbWaitMs - 50);
  EXPECT_LT(dropped.ms, EndsWithinMs(kSmbWaitMs));
}

TEST(SmbLab, DamagedRepliesGiveNothingCleanlyAndInTime) {
  // Every kind comes round once in any run of consecutive probes of this length. No reply may
  // hold the probe beyond the connect plus two whole-reply limits.
  for (int i = 0; i < kDamageKinds; ++i) {
    const Probe p = ProbeSmb(kDamaged);
    EXPECT_EQ(p.rc, 0) << "probe " << i;
    EXPECT_EQ(p.name, "") << "probe " << i;
    EXPECT_LT(p.ms, EndsWithinMs(kProbeLimitMs)) << "probe " << i;
  }
  // The server still answers after the damaged peer's turn.
  EXPECT_EQ(ProbeSmb(kFiler).name, "LABFILER");
}

TEST(SmbLab, UnreadableAddressGivesNothing) {
  EXPECT_EQ(ProbeSmb("192.168.77.256").rc, 0);
  EXPECT_EQ(ProbeSmb("").rc, 0);
}

}  // namespace
}  // namespace tarvolis
