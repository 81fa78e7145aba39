// The operating-system guess against the lab (tools/lab/devices/21-ssh.sh, 22-closed.sh,
// 23-silent.sh and 90-services.sh): .21 SSH server (TTL 64), .22 refuses every port (TTL 128),
// .23 drops every packet, .93 Windows-like with 135 and 445 (TTL 128), .94 Linux NAS with 445 and
// 22 (TTL 64).
#include <gtest/gtest.h>

#include "probes/engine_core.h"
#include "probes/net_socket.h"
#include "probes/os_guess.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

constexpr const char* kSsh = "192.168.77.21";
constexpr const char* kRefusing = "192.168.77.22";
constexpr const char* kDropping = "192.168.77.23";
constexpr const char* kWindows = "192.168.77.93";
constexpr const char* kNas = "192.168.77.94";

// The guess of a silent host waits out every port test and the echo: eleven of 120 ms, two of
// 200 ms and 600 ms.
constexpr int64_t kSilentGuessLimitMs = 11 * 120 + 2 * 200 + 600;

using test::EndsWithinMs;

// The real port tests and echo, with the cascade counted on its way to the real one.
int cascades = 0;
int CountedResolve(const char* ip, char* out, int32_t size) {
  ++cascades;
  return DefaultOsGuessNet().resolveHostName(ip, out, size);
}
OsGuessNet CountingNet() {
  OsGuessNet net = DefaultOsGuessNet();
  net.resolveHostName = &CountedResolve;
  return net;
}

class SvcOsLab : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ProbeEngineInit(); }
  void SetUp() override { ResetEngineTablesForTest(); }
};

TEST_F(SvcOsLab, GuessOsForIpOfWindowsLinuxAndSilentHosts) {
  struct Case {
    const char* ip;
    const char* label;
  } const cases[] = {
      {kWindows, "Windows"},
      {kNas, "Linux / NAS (Samba)"},
      {kSsh, "Linux / Unix"},
      {kRefusing, "Windows"},  // no port, but the echo's TTL is 128
  };
  for (const Case& c : cases) {
    char out[64];
    ASSERT_EQ(GuessOsForIp(c.ip, out, sizeof out), 1) << c.ip;
    EXPECT_STREQ(out, c.label) << c.ip;
  }
  char out[64];
  const uint64_t start = EngineNowMs();
  ASSERT_EQ(GuessOs(kDropping, nullptr, out, sizeof out), 1);
  EXPECT_STREQ(out, "Linux o Android");
  EXPECT_LT(EngineNowMs() - start, static_cast<uint64_t>(EndsWithinMs(kSilentGuessLimitMs)));
}

TEST_F(SvcOsLab, StoredNameSkipsTheCascade) {
  uint32_t addr = 0;
  ASSERT_TRUE(ParseIpv4(kSsh, &addr));
  const OsGuessNet net = CountingNet();
  char out[64];
  // Without a stored name the cascade gives one.
  cascades = 0;
  ASSERT_EQ(GuessOsForIpWith(net, kSsh, out, sizeof out), 1);
  EXPECT_EQ(cascades, 1);

  ResetEngineTablesForTest();
  StoreHostName(addr, "kitchen-android", kNameMdnsA);
  cascades = 0;
  const uint64_t start = EngineNowMs();
  ASSERT_EQ(GuessOsForIpWith(net, kSsh, out, sizeof out), 1);
  EXPECT_STREQ(out, "Android");
  EXPECT_EQ(cascades, 0) << "the stored name is used as it is";
  // The port tests and the echo only.
  EXPECT_LT(EngineNowMs() - start, static_cast<uint64_t>(EndsWithinMs(kSilentGuessLimitMs)));
}

}  // namespace
}  // namespace tarvolis
