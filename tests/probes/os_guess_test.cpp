// The operating-system guess over a fake network: which ports are tested in which order, and the
// label the decision rules give for port, TTL, host-information and name facts.
#include "probes/os_guess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "probes/engine_core.h"
#include "probes/net_socket.h"

namespace tarvolis {
namespace {

constexpr const char* kIp = "192.168.77.90";

// The fake network: open ports, the echo's TTL, the names the cascade would find.
struct FakeNet {
  std::set<int> open;
  int ttl = -1;
  std::string resolved;
  std::vector<std::pair<int, int>> tested;  // (port, ms) in call order
  int resolveCalls = 0;
};
FakeNet g_net;

int FakeConnect(const char*, int port, int ms) {
  g_net.tested.emplace_back(port, ms);
  return g_net.open.count(port) ? 1 : 0;
}
int FakeTtl(const char*) { return g_net.ttl; }
int FakeResolve(const char* ip, char* out, int32_t size) {
  ++g_net.resolveCalls;
  const std::string text = g_net.resolved.empty() ? ip : g_net.resolved;
  std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
  return g_net.resolved.empty() ? 0 : 1;
}
constexpr OsGuessNet kFake{&FakeConnect, &FakeTtl, &FakeResolve};

uint32_t Addr(const char* text) {
  uint32_t ip = 0;
  ParseIpv4(text, &ip);
  return ip;
}

class OsGuessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineTablesForTest();
    g_net = FakeNet();
  }
  std::string Guess(const char* name, int32_t size = 64) {
    std::vector<char> out(static_cast<size_t>(size) + 8, '#');
    EXPECT_EQ(GuessOsWith(kFake, kIp, name, out.data(), size), 1);
    EXPECT_EQ(out[static_cast<size_t>(size)], '#') << "wrote past the buffer";
    return out.data();
  }
};

TEST_F(OsGuessTest, PortsAreTestedInOrderWithFallbacksOnlyWhenNeeded) {
  Guess(nullptr);
  const std::vector<std::pair<int, int>> silent = {
      {445, 120}, {135, 120}, {139, 120}, {22, 120},   {5555, 200}, {8009, 120}, {4070, 120},
      {9100, 120}, {631, 120}, {2049, 120}, {111, 120}, {53, 120},  {62078, 200}};
  EXPECT_EQ(g_net.tested, silent);

  g_net = FakeNet();
  g_net.open = {445, 4070, 9100, 2049};
  Guess(nullptr);
  const std::vector<std::pair<int, int>> open = {{445, 120},  {22, 120},   {5555, 200},
                                                 {8009, 120}, {4070, 120}, {55443, 120},
                                                 {9100, 120}, {2049, 120}, {53, 120},
                                                 {62078, 200}};
  EXPECT_EQ(g_net.tested, open);
}

struct LabelCase {
  const char* what;
  std::set<int> open;
  int ttl;
  const char* name;
  const char* info;        // AddHostInfoText, "" for none
  uint32_t flags;          // AddHostInfoFlags
  int darwin;
  bool netbios;            // the stored name came from NetBIOS
  const char* label;
};

TEST_F(OsGuessTest, DecisionRulesGiveTheFirstMatchingLabel) {
  const LabelCase cases[] = {
      {"NAS 445+22 whatever TTL", {445, 22}, 128, "", "", 0, 0, false, "Linux / NAS (Samba)"},
      {"NAS 139+111", {139, 111}, -1, "", "", 0, 0, false, "Linux / NAS (Samba)"},
      {"445 TTL 128", {445}, 128, "", "", 0, 0, false, "Windows"},
      {"445 TTL 64", {445}, 64, "", "", 0, 0, false, "Linux / NAS (Samba)"},
      {"135 no echo", {135}, -1, "", "", 0, 0, false, "Windows"},
      {"62078 port", {62078}, 64, "", "", 0, 0, false, "Apple iOS (iPhone / iPad)"},
      {"iPad in info", {}, 64, "", "iPad Pro", 0, 0, false, "Apple iOS (iPhone / iPad)"},
      {"53 TTL 255", {53}, 255, "", "", 0, 0, false, "Router / Gateway"},
      {"TTL 255 only", {}, 255, "", "", 0, 0, false, "Dispositivo 'embedded'"},
      {"53 TTL 64", {53}, 64, "", "", 0, 0, false, "Linux o Android"},
      {"printer 631", {631}, 64, "", "", 0, 0, false, "Stampante / Router"},
      {"amazon ports", {4070, 55443}, 64, "", "", 0, 0, false, "Android / dispositivo Amazon"},
      {"4070 alone", {4070}, 64, "", "", 0, 0, false, "Linux o Android"},
      {"aft inside a name", {}, 64, "Craftroom", "", 0, 0, false, "Android / dispositivo Amazon"},
      {"aft with 445", {445}, 128, "craftroom", "", 0, 0, false, "Windows"},
      {"aft with printer", {9100}, 64, "craftroom", "", 0, 0, false, "Stampante / Router"},
      {"cast", {8009}, 64, "", "", 0, 0, false, "Google Cast / Android TV"},
      {"adb", {5555}, 64, "", "", 0, 0, false, "Android"},
      {"android name", {}, 64, "Android-Phone", "", 0, 0, false, "Android"},
      {"osxvers 23", {}, 64, "", "", 1, 23, false, "Apple macOS 14"},
      {"darwin 59 by name", {}, 64, "MacBook-Pro", "", 0, 59, false, "Apple macOS 50"},
      {"darwin 60 out of range", {}, 64, "", "", 1, 60, false, "Apple macOS"},
      {"darwin without apple", {}, 64, "", "", 0, 23, false, "Linux o Android"},
      {"iphone name", {}, 64, "Marias-iPhone", "", 0, 0, false, "Apple (iOS / macOS)"},
      {"iphone name and flag", {}, 64, "Marias-iPhone", "", 1, 0, false, "Apple macOS"},
      {"homepod in info", {}, 64, "", "HomePod mini", 0, 0, false, "Apple (iOS / macOS)"},
      {"shelly", {}, 64, "shellyplug-s", "", 0, 0, false, "Firmware IoT (FreeRTOS)"},
      {"TTL 100", {}, 100, "", "", 0, 0, false, "Windows"},
      {"TTL 161", {}, 161, "", "", 0, 0, false, "Dispositivo 'embedded'"},
      {"TTL 81 between bands", {}, 81, "", "", 0, 0, false, "Linux o Android"},
      {"ssh", {22}, 64, "", "", 0, 0, false, "Linux / Unix"},
      {"ssh TTL 128", {22}, 128, "", "", 0, 0, false, "Windows"},
      {"netbios TTL 64", {}, 64, "", "", 0, 0, true, "Windows"},
      {"netbios and nfs", {2049}, 64, "", "", 0, 0, true, "Linux / Unix"},
      {"nfs", {111}, -1, "", "", 0, 0, false, "Linux / Unix"},
      {"silent", {}, -1, "", "", 0, 0, false, "Linux o Android"},
  };
  for (const LabelCase& c : cases) {
    ResetEngineTablesForTest();
    g_net = FakeNet();
    g_net.open = c.open;
    g_net.ttl = c.ttl;
    if (c.netbios) StoreHostName(Addr(kIp), "WORKSTATION", kNameNetbios);
    if (*c.info) AddHostInfoText(Addr(kIp), c.info);
    AddHostInfoFlags(Addr(kIp), c.flags, c.darwin);
    EXPECT_EQ(Guess(c.name), c.label) << c.what;
  }
}

TEST_F(OsGuessTest, LongNamesAreCutBeforeTheKeywordsAndTheLabelFitsTheBuffer) {
  const std::string longName = std::string(255, 'x') + "android";
  EXPECT_EQ(Guess(longName.c_str()), "Linux o Android");
  EXPECT_EQ(Guess(nullptr, 8), "Linux o");
  EXPECT_EQ(Guess(nullptr, 1), "");
  EXPECT_EQ(GuessOsWith(kFake, kIp, nullptr, nullptr, 0), 1);
}

TEST_F(OsGuessTest, ForIpUsesTheStoredNameElseResolvesOne) {
  char out[64];
  StoreHostName(Addr(kIp), "living-room-android", kNameMdnsA);
  g_net.resolved = "Marias-iPhone";
  EXPECT_EQ(GuessOsForIpWith(kFake, kIp, out, sizeof out), 1);
  EXPECT_STREQ(out, "Android");
  EXPECT_EQ(g_net.resolveCalls, 0);

  // A record holding only info (priority 0) has no name: the cascade is asked.
  const char* other = "192.168.77.91";
  AddHostInfoText(Addr(other), "Model X");
  EXPECT_EQ(GuessOsForIpWith(kFake, other, out, sizeof out), 1);
  EXPECT_STREQ(out, "Apple (iOS / macOS)");
  EXPECT_EQ(g_net.resolveCalls, 1);

  // Nothing found: the address itself is the name, which holds no keyword.
  g_net.resolved.clear();
  EXPECT_EQ(GuessOsForIpWith(kFake, "192.168.77.92", out, sizeof out), 1);
  EXPECT_STREQ(out, "Linux o Android");
}

TEST(OsGuessLabels, LabelTextsAreFormattedOnlyForTheMacOsVersion) {
  OsObservations facts;
  facts.appleFlag = true;
  facts.darwinVersion = 20;
  EXPECT_EQ(OsGuessFromObservations(facts), "Apple macOS 11");
  for (int i = 0; i < kOsGuessLabelCount; ++i) {
    if (i != static_cast<int>(OsGuessLabel::kAppleMacOsVersion)) {
      EXPECT_EQ(std::strchr(kOsGuessLabelTexts[i], '%'), nullptr) << kOsGuessLabelTexts[i];
    }
  }
}

}  // namespace
}  // namespace tarvolis
