// The service probes against the lab (tools/lab/devices/21-ssh.sh, 22-closed.sh, 23-silent.sh,
// 24-trickle.sh and 90-services.sh): .21 SSH server, .22 refuses every port, .23 drops every
// packet, .24 trickles an endless answer on 80; .90 Tuya-like 6668 and a text banner on 8081;
// .91 silent 6668, 22 and 80, and a mostly binary greeting on 8081; .92 device page with Server
// and model headers and a NAS model in the page (404 elsewhere).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/model_server_probes.h"
#include "model/shared_state.h"
#include "probes/engine_core.h"
#include "probes/net_socket.h"
#include "probes/service_probes.h"
#include "tests/support/lab_guard.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

constexpr const char* kSsh = "192.168.77.21";
constexpr const char* kRefusing = "192.168.77.22";
constexpr const char* kDropping = "192.168.77.23";
constexpr const char* kTrickle = "192.168.77.24";
constexpr const char* kTuya = "192.168.77.90";
constexpr const char* kQuiet = "192.168.77.91";
constexpr const char* kWeb = "192.168.77.92";

using test::EndsWithinMs;

// The probes' own limits: connect, first wait and reply wait of the SSH, Tuya and 8081 probes,
// the longest single web request of the model and server probes and of the diagnostics, and the
// echo's wait.
constexpr int64_t kSshConnectMs = 300, kSshLimitMs = 300 + 500;
constexpr int64_t kTuyaConnectMs = 350, kTuyaLimitMs = 350 + 180 + 600;
constexpr int64_t kBannerConnectMs = 400;
constexpr int64_t kWebRequestMs = 2 * 700, kDiagnosticsRequestMs = 2 * 600;
constexpr int64_t kPingMs = 1200;
// A probe limit so long that a probe ending well before it shows that no request waited it out.
constexpr int kLongProbeMs = 20000;

// Below this a call ended at once rather than at its limit limitMs: a limit waited out measures
// limitMs or more, and a clock tick of margin keeps it from passing.
constexpr uint64_t AtOnce(int64_t limitMs) { return static_cast<uint64_t>(limitMs - 20); }
constexpr uint64_t Within(int64_t limitMs) { return static_cast<uint64_t>(EndsWithinMs(limitMs)); }

// Elapsed milliseconds of one call.
class Timer {
 public:
  uint64_t Ms() const { return EngineNowMs() - start_; }

 private:
  uint64_t start_ = EngineNowMs();
};

class SvcLab : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ProbeEngineInit(); }
  void SetUp() override {
    ResetEngineTablesForTest();
    Shared().LocalIp = AsciiText(test::kLabScannerIp);  // the panel's probes check it
  }
};

TEST_F(SvcLab, SshBannerLineOrTheNoBannerText) {
  char out[256];
  std::memset(out, '#', sizeof out);
  ASSERT_EQ(GrabSshBanner(kSsh, out, sizeof out), 1);
  EXPECT_EQ(std::string(out).rfind("SSH-2.0-OpenSSH", 0), 0u) << out;
  EXPECT_EQ(std::strpbrk(out, "\r\n"), nullptr) << out;

  char small[8];
  ASSERT_EQ(GrabSshBanner(kSsh, small, sizeof small), 1);
  EXPECT_STREQ(small, "SSH-2.0");

  Timer quiet;
  ASSERT_EQ(GrabSshBanner(kQuiet, out, sizeof out), 1);
  EXPECT_STREQ(out, "Porta 22 Aperta (Nessun banner)");
  EXPECT_LT(quiet.Ms(), Within(kSshLimitMs));
}

TEST_F(SvcLab, TuyaVerdicts) {
  char out[256];
  ASSERT_EQ(ProbeTuya(kTuya, out, sizeof out), 1);
  EXPECT_STREQ(out, "Protocollo Tuya/Smart Life confermato [tipologia 55AA, versione 3.3]");

  Timer t;
  ASSERT_EQ(ProbeTuya(kQuiet, out, sizeof out), 1);
  EXPECT_STREQ(out, "Servizio TCP 6668 attivo (nessuna risposta 'Heartbeat')");
  EXPECT_GE(t.Ms(), 700u);   // waited for a greeting and for the heartbeat's answer
  EXPECT_LT(t.Ms(), Within(kTuyaLimitMs));
}

TEST_F(SvcLab, Banner8081TextAndHexDump) {
  char out[1024];
  ASSERT_EQ(GrabBanner8081(kTuya, out, sizeof out), 1);
  EXPECT_STREQ(out, "DEVICE-CONSOLE v1.2 ready");

  ASSERT_EQ(GrabBanner8081(kQuiet, out, sizeof out), 1);
  std::string expected = "Dati binari (60 byte): ";
  for (int i = 0; i < 60; ++i) expected += i < 40 ? "41 " : (i < 59 ? "01 " : "01");
  EXPECT_EQ(out, expected);
}

TEST_F(SvcLab, NoConnectionFailsWithinTheConnectLimit) {
  struct Case {
    const char* what;
    int (*probe)(const char*, char*, int32_t);
    const char* out;    // what out holds afterwards
    int64_t connectMs;  // the connect wait
  } const cases[] = {
      {"ssh", &GrabSshBanner, "untouched", kSshConnectMs},
      {"tuya", &ProbeTuya, "", kTuyaConnectMs},
      {"8081", &GrabBanner8081, "", kBannerConnectMs},
  };
  for (const Case& c : cases) {
    for (const char* ip : {kRefusing, kDropping}) {
      char out[256] = "untouched";
      Timer t;
      EXPECT_EQ(c.probe(ip, out, sizeof out), 0) << c.what << " " << ip;
      EXPECT_STREQ(out, c.out) << c.what << " " << ip;
      // A reset ends the connect at once; silence ends it at its wait.
      if (ip == kRefusing) {
        EXPECT_LT(t.Ms(), AtOnce(c.connectMs)) << c.what << " " << ip;
      } else {
        EXPECT_LT(t.Ms(), Within(c.connectMs)) << c.what << " " << ip;
      }
    }
  }
}

TEST_F(SvcLab, HttpModelAndServerOfTheDevicePage) {
  char out[256];
  ASSERT_EQ(ProbeHttpModel(kWeb, out, sizeof out, 5000), 1);
  EXPECT_STREQ(out, "TS-453D | IPC-200");
  char info[256];
  ASSERT_EQ(GetHostInfoText(kWeb, info, sizeof info), 1);
  EXPECT_STREQ(info, "TS-453D | IPC-200");

  ASSERT_EQ(ProbeHttpServer(kWeb, out, sizeof out, 5000), 1);
  EXPECT_STREQ(out, "DevBox/2.1");

  EXPECT_EQ(ProbeModelText(u"192.168.77.92"), u"TS-453D | IPC-200");
  EXPECT_EQ(ProbeHttpServerText(u"192.168.77.92"), u"DevBox/2.1");
  EXPECT_EQ(ProbeHttpServerText(u"10.0.0.92"), u"");

  char diag[4096];
  ASSERT_EQ(ModelDiagnostics(kWeb, diag, sizeof diag, 5000), 1);
  const std::string d(diag);
  EXPECT_EQ(d.rfind("CACHE mDNS/UPnP: | TS-453D | IPC-200 | ", 0), 0u) << d;
  for (const char* line : {"HTTP 80 /cgi-bin/authLogin.cgi MODEL=IPC-200",
                           "HTTP 80 /cgi-bin/authLogin.cgi SERVER=DevBox/2.1",
                           "HTTP 80 / MODEL=<![CDATA[TS-453D]]>", "HTTP 80 / QNAP-TOKEN=TS-453D",
                           "HTTP 80 / SERVER=DevBox/2.1"})
    EXPECT_NE(d.find(line), std::string::npos) << line << " in " << d;
}

TEST_F(SvcLab, HttpProbesOfSilentRefusingAndCachedHosts) {
  char out[256];
  // 80 accepts and answers nothing: a failed request; 8081 answers without a Server header.
  EXPECT_EQ(ProbeHttpServer(kQuiet, out, sizeof out, 5000), -1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(ProbeHttpModel(kRefusing, out, sizeof out, 5000), 0);
  EXPECT_EQ(ProbeHttpServer(kRefusing, out, sizeof out, 5000), 0);

  uint32_t addr = 0;
  ASSERT_TRUE(ParseIpv4(kRefusing, &addr));
  AddHostInfoText(addr, "Cached Model 7");
  EXPECT_EQ(ProbeHttpModel(kRefusing, out, sizeof out, 5000), 1);
  EXPECT_STREQ(out, "Cached Model 7");

  char diag[4096];
  EXPECT_EQ(ModelDiagnostics(kDropping, diag, sizeof diag, 300), 0);
  EXPECT_STREQ(diag, "Nessuna informazione modello diagnostica restituita");
  EXPECT_EQ(ModelDiagnostics("", diag, sizeof diag, 300), 0);
  EXPECT_STREQ(diag, "");
}

TEST_F(SvcLab, TricklingWebServerCannotHoldTheProbesPastTheirLimits) {
  char out[256];
  // Each request ends at its own limit, long before the probe's would.
  Timer server;
  EXPECT_EQ(ProbeHttpServer(kTrickle, out, sizeof out, kLongProbeMs), 0);
  EXPECT_LT(server.Ms(), AtOnce(kLongProbeMs));

  // The probe's limit, and the one request under way when it passed.
  constexpr int kModelMs = 2000;
  Timer model;
  EXPECT_EQ(ProbeHttpModel(kTrickle, out, sizeof out, kModelMs), 0);
  EXPECT_LT(model.Ms(), Within(kModelMs + kWebRequestMs));

  constexpr int kDiagnosticsMs = 1000;
  char diag[4096];
  Timer diagnostics;
  EXPECT_EQ(ModelDiagnostics(kTrickle, diag, sizeof diag, kDiagnosticsMs), 0);
  EXPECT_LT(diagnostics.Ms(), Within(kDiagnosticsMs + kDiagnosticsRequestMs));
}

TEST_F(SvcLab, IcmpPingOfLiveAndDroppingHosts) {
  // A measured round trip, not a clock reading: how short it is is no verdict of this test.
  const int rtt = IcmpPing(kSsh);
  EXPECT_GE(rtt, 0);
  EXPECT_LT(rtt, EndsWithinMs(kPingMs));
  Timer t;
  EXPECT_EQ(IcmpPing(kDropping), -1);
  EXPECT_GE(t.Ms(), 1150u);
  EXPECT_LT(t.Ms(), Within(kPingMs));
  EXPECT_EQ(IcmpPing("192.168.77"), -1);
  EXPECT_EQ(IcmpPing(nullptr), -1);
}

}  // namespace
}  // namespace tarvolis
