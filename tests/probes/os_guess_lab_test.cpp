// The operating-system guess against the lab (tools/lab/devices/21-ssh.sh, 22-closed.sh,
// 23-silent.sh and 90-services.sh): .21 SSH server (TTL 64), .22 refuses every port (TTL 128),
// .23 drops every packet, .93 Windows-like with 135 and 445 (TTL 128), .94 Linux NAS with 445 and
// 22 (TTL 64).
#include <gtest/gtest.h>

#include "probes/engine_core.h"
#include "probes/net_socket.h"
#include "probes/os_guess.h"

namespace tarvolis {
namespace {

constexpr const char* kSsh = "192.168.77.21";
constexpr const char* kRefusing = "192.168.77.22";
constexpr const char* kDropping = "192.168.77.23";
constexpr const char* kWindows = "192.168.77.93";
constexpr const char* kNas = "192.168.77.94";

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
  EXPECT_LT(EngineNowMs() - start, 2600u);
}

TEST_F(SvcOsLab, StoredNameSkipsTheCascade) {
  uint32_t addr = 0;
  ASSERT_TRUE(ParseIpv4(kSsh, &addr));
  StoreHostName(addr, "kitchen-android", kNameMdnsA);
  char out[64];
  const uint64_t start = EngineNowMs();
  ASSERT_EQ(GuessOsForIp(kSsh, out, sizeof out), 1);
  EXPECT_STREQ(out, "Android");
  EXPECT_LT(EngineNowMs() - start, 2000u);  // the port tests and the echo only
}

}  // namespace
}  // namespace tarvolis
