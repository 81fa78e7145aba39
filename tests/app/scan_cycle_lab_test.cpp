// One scan cycle of the 32 workers over the lab's /24, with the real engine and the embedded
// manufacturer database. The lab's hosts are read from the list tools/lab keeps of them, so the
// test holds whatever devices the lab has; the manufacturers are checked on hosts whose prefixes
// are fixed here (the gateway, tools/lab/devices/70-worker.sh and 77-fritz.sh).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/cycle_plan.h"
#include "app/scan_worker.h"
#include "base/text_keys.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "probes/engine_core.h"
#include "tests/support/lab_guard.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

// The cycle is bounded by its slowest host: the sum of its probes' own limits (reverse lookup
// 15 s, model probe 30 s, 53 ports of 120 ms against a host that drops everything, the banners)
// stays below 60 s; the ~220 absent addresses take about 1 s each, spread over 32 workers. How
// fast a cycle is is no verdict here; that it ends within its limit is.
constexpr int64_t kCycleLimitMs = 60000;
constexpr auto kCycleBound = std::chrono::milliseconds(test::EndsWithinMs(kCycleLimitMs));

struct LabHost {
  std::string name;
  std::string ip;
  std::string mac;  // upper case, as MacText
};

// The lab's hosts as tools/lab lists them ("name ip mac" lines); the scanner's namespace is
// "<lab>-scan".
std::vector<LabHost> LabHosts() {
  const char* scanner = std::getenv("TARVOLIS_LAB_SCANNER");
  std::string ns = scanner ? scanner : test::kLabScannerNamespace;
  const std::string lab = ns.substr(0, ns.rfind("-scan"));
  std::ifstream in("/var/lib/tarvolis-lab/" + lab + "/devices");
  std::vector<LabHost> hosts;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    LabHost h;
    if (!(fields >> h.name >> h.ip >> h.mac)) continue;
    h.mac = TextToBytes(Upper(AsciiText(h.mac.c_str())));
    hosts.push_back(h);
  }
  return hosts;
}

struct Slot {
  int32_t slot = kNoSlot;
  Text mac, vendor, hosts, model, rule, shown;
  int32_t state = 0, answered = 0, type = 0;
  int32_t osAssigned = 0, osFinal = 0;
  uint8_t trusted = 0;
};

// The first slot at ip, copied under StatusMutex.
Slot SlotAt(const std::string& ip) {
  ScopedLock lock(Mutexes().StatusMutex);
  Slot s;
  s.slot = SlotOfIp(AsciiText(ip.c_str()));
  if (s.slot == kNoSlot) return s;
  DeviceTable& t = Devices();
  s.mac = t.DeviceMac[s.slot];
  s.vendor = t.DeviceVendor[s.slot];
  s.state = t.DeviceState[s.slot];
  s.answered = t.DeviceAnswered[s.slot];
  s.type = t.DeviceType[s.slot];
  s.trusted = t.DeviceTrusted[s.slot];
  s.hosts = t.DeviceHostNames[s.slot];
  s.model = t.DeviceModel[s.slot];
  s.rule = t.DeviceRuleDescription[s.slot];
  s.shown = t.DeviceDescriptionShown[s.slot];
  s.osAssigned = t.DeviceOsAssigned[s.slot];
  s.osFinal = t.DeviceOsFinal[s.slot];
  return s;
}

class ScanCycleLab : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The stores write beside the program's folder and into the working directory: both go to a
    // folder of the test's own.
    char folder[] = "/tmp/tv-scan-cycle-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ASSERT_EQ(chdir(folder), 0);
    folder_ = folder;
    ResetCoreStateForTest();
    SetAppPaths(folder);
    EnsureOuiDatabase();
    ProbeEngineInit();
    {
      ScopedLock lock(Mutexes().StatusMutex);
      Shared().LocalIp = AsciiText(test::kLabScannerIp);
      Shared().ScanDone = 0;
    }
    std::deque<TScanTask> queue = BuildScanQueue(u"192.168.77.", u"");
    Shared().ScanTotal = static_cast<int32_t>(queue.size());
    {
      ScopedLock lock(Mutexes().QueueMutex);
      Shared().ScanQueue = std::move(queue);
    }
    Shared().ScanRunning = true;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int32_t slot = 0; slot < WorkerCount; ++slot) {
      TWorkerContext ctx;
      ctx.slot = slot;
      workers.emplace_back(ScanWorkerThread, ctx);
    }
    for (std::thread& w : workers) w.join();
    cycle_ = std::chrono::steady_clock::now() - start;
    Shared().ScanRunning = false;
    std::printf("scan cycle: %.1f s\n", std::chrono::duration<double>(cycle_).count());
    if (const char* dump = std::getenv("TARVOLIS_IDENTITY_DUMP")) WriteIdentities(dump);
  }

  // What the cycle registered, one line per slot sorted by address, for comparing two builds'
  // identifications of the same lab.
  static void WriteIdentities(const char* path) {
    ScopedLock lock(Mutexes().StatusMutex);
    const DeviceTable& t = Devices();
    std::map<std::string, std::string> lines;
    for (int32_t s = 0; s < t.DeviceCount; ++s) {
      std::ostringstream line;
      line << TextToBytes(t.DeviceMac[s]) << " | " << TextToBytes(t.DeviceVendor[s]) << " | type "
           << t.DeviceType[s] << " | state " << t.DeviceState[s] << " | os " << t.DeviceOsAssigned[s]
           << "/" << t.DeviceOsScan[s] << "/" << t.DeviceOsFinal[s] << " | "
           << TextToBytes(t.DeviceModel[s]) << " | " << TextToBytes(t.DeviceHostNames[s]) << " | "
           << TextToBytes(t.DeviceDescription[s]) << " | " << TextToBytes(t.DevicePorts[s]);
      lines[TextToBytes(t.DeviceIp[s])] = line.str();
    }
    std::ofstream out(path);
    for (const auto& [ip, line] : lines) out << ip << " | " << line << "\n";
  }

  static void TearDownTestSuite() {
    if (chdir("/") == 0 && !folder_.empty()) std::filesystem::remove_all(folder_);
  }

  static std::chrono::steady_clock::duration cycle_;
  static std::string folder_;
};

std::chrono::steady_clock::duration ScanCycleLab::cycle_{};
std::string ScanCycleLab::folder_;

TEST_F(ScanCycleLab, CycleEndsWithinItsBoundAndCountsEveryAddress) {
  EXPECT_LT(cycle_, kCycleBound);
  ScopedLock lock(Mutexes().StatusMutex);
  EXPECT_EQ(Shared().ScanDone, 254);
  for (int32_t w = 0; w < WorkerCount; ++w) EXPECT_EQ(Shared().WorkerState[w], 0);
}

TEST_F(ScanCycleLab, EveryLabHostIsRegisteredWithItsHardwareAddress) {
  const std::vector<LabHost> hosts = LabHosts();
  ASSERT_GT(hosts.size(), 3u);
  for (const LabHost& h : hosts) {
    if (h.ip == test::kLabScannerIp) continue;
    SCOPED_TRACE(h.name + " " + h.ip);
    const Slot s = SlotAt(h.ip);
    ASSERT_NE(s.slot, kNoSlot);
    EXPECT_EQ(TextToBytes(s.mac), h.mac);
    EXPECT_EQ(s.answered, 1);
    // .254 (and ".1.1", ".0.1") is a gateway address; the lab's router at .1 is not one.
    const Text ip = AsciiText(h.ip.c_str());
    const bool gatewaySuffix =
        EndsWith(ip, u".254") || EndsWith(ip, u".1.1") || EndsWith(ip, u".0.1");
    EXPECT_EQ(s.state, gatewaySuffix ? kDeviceGateway : kDeviceAnswered);
  }
}

TEST_F(ScanCycleLab, ManufacturersComeFromTheRegistry) {
  const std::map<std::string, Text> vendors = {
      {"192.168.77.1", u"AVM Audiovisuelles Marketing und Computersysteme GmbH"},
      {"192.168.77.10", u"Intel Corporate"},
      {"192.168.77.70", u"Espressif Inc."},
      {"192.168.77.71", u"Ubiquiti Inc"},
      {"192.168.77.72", u"MAC casuale di sicurezza"},
      {"192.168.77.77", u"FRITZ! Technology GmbH"},
      {"192.168.77.254", u"TP-LINK TECHNOLOGIES CO.,LTD."},
  };
  for (const auto& [ip, vendor] : vendors) {
    SCOPED_TRACE(ip);
    const Slot s = SlotAt(ip);
    ASSERT_NE(s.slot, kNoSlot);
    EXPECT_EQ(s.vendor, vendor);
  }
}

// tools/lab/devices/77-fritz.sh: a prefix of the modem maker's newest registry name.
TEST_F(ScanCycleLab, FritzTechnologyPrefixIsTheFritzBoxModem) {
  const Slot fritz = SlotAt("192.168.77.77");
  ASSERT_NE(fritz.slot, kNoSlot);
  std::printf("fritz: vendor <%s> type %d rule <%s> shown <%s>\n", TextToBytes(fritz.vendor).c_str(),
              fritz.type, TextToBytes(fritz.rule).c_str(), TextToBytes(fritz.shown).c_str());
  EXPECT_EQ(fritz.type, 2) << "the brand of many products";
  EXPECT_EQ(fritz.rule, u"Modem FritzBox");
  EXPECT_EQ(fritz.shown, u"Modem FritzBox");
}

// tools/lab/devices/73-osnames.sh: the Archer router's title and model header hold "ARCH" inside
// "ARCHER"; the Arch Linux host is named "archlinux" over mDNS.
TEST_F(ScanCycleLab, ArcherRouterIsNoArchLinuxWhileAnArchHostIs) {
  constexpr int32_t kArchLinux = 20;
  const Slot archer = SlotAt("192.168.77.73");
  ASSERT_NE(archer.slot, kNoSlot);
  std::printf("archer: hosts <%s> model <%s> type %d os %d/%d\n", TextToBytes(archer.hosts).c_str(),
              TextToBytes(archer.model).c_str(), archer.type, archer.osAssigned, archer.osFinal);
  EXPECT_NE(TextToBytes(Upper(archer.hosts)).find("ARCHER AX55"), std::string::npos);
  EXPECT_NE(TextToBytes(Upper(archer.model)).find("ARCHER AX55"), std::string::npos);
  EXPECT_EQ(archer.type, 70) << "the TP-Link Archer row";
  EXPECT_NE(archer.osAssigned, kArchLinux);
  EXPECT_NE(archer.osFinal, kArchLinux);

  const Slot arch = SlotAt("192.168.77.74");
  ASSERT_NE(arch.slot, kNoSlot);
  std::printf("arch: hosts <%s> type %d os %d/%d\n", TextToBytes(arch.hosts).c_str(), arch.type,
              arch.osAssigned, arch.osFinal);
  EXPECT_EQ(arch.osAssigned, kArchLinux);
  EXPECT_EQ(arch.osFinal, kArchLinux);
}

TEST_F(ScanCycleLab, GatewayAddressIsMarkedAndTheScannerIsThisComputer) {
  const Slot router = SlotAt("192.168.77.254");
  ASSERT_NE(router.slot, kNoSlot);
  EXPECT_EQ(router.state, kDeviceGateway);
  EXPECT_EQ(router.type, 20);
  EXPECT_EQ(Shared().GatewaySlot.load(), router.slot);

  // The lab's own router answers at .1, which carries no gateway suffix.
  const Slot lanRouter = SlotAt(test::kLabGatewayIp);
  ASSERT_NE(lanRouter.slot, kNoSlot);
  EXPECT_EQ(lanRouter.state, kDeviceAnswered);

  const Slot self = SlotAt(test::kLabScannerIp);
  ASSERT_NE(self.slot, kNoSlot);
  EXPECT_EQ(self.mac, u"00:1B:21:77:00:10");
  EXPECT_EQ(self.state, kDeviceThisComputer);
  EXPECT_EQ(self.trusted, 1);
}

}  // namespace
}  // namespace tarvolis
