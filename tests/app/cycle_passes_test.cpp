#include "app/cycle_passes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "identify/register_device.h"
#include "model/mutexes.h"
#include "model/oui_database.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/app/cycle_passes_support.h"
#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

using test::SlotOfMac;

constexpr const char* kPiMac = "B8:27:EB:11:22:33";
constexpr const char16_t* kPiVendor = u"Raspberry Pi Foundation";

class CyclePassesTest : public testing::Test {
 protected:
  void SetUp() override {
    test::StartFreshCore(dir_.path(), u"192.168.1.10");
    if (HasFatalFailure()) return;
    SetFakeClock(1000000);
    oui_.Insert(u"B827EB", kPiVendor);
    SetOuiMapForTest(&oui_);
  }
  void TearDown() override {
    SetOuiMapForTest(nullptr);
    UseRealClock();
  }

  // A device registered as alive by a worker: seen in this cycle.
  static void SeenByWorker(const char16_t* ip, const char16_t* mac) {
    TDeviceInfo info;
    info.ip = ip;
    info.mac = mac;
    info.vendor = u"Sconosciuto";
    ScopedLock lock(Mutexes().StatusMutex);
    RegisterSeenDevice(info);
  }

  test::TempFolder dir_;
  OuiMap oui_;
};

TEST_F(CyclePassesTest, NeighbourEntriesOutsideTheGateRegisterNothing) {
  const struct {
    const char* ip;
    const char* mac;
  } cases[] = {
      {"10.0.0.5", kPiMac},           {"172.16.0.9", kPiMac},
      {"127.0.0.1", kPiMac},          {"0.0.0.0", kPiMac},
      {" 192.168.1.20", kPiMac},      {"192.168.1.20", "00:00:00:11:22:33"},
      {"192.168.1.20", "ff:ff:ff:11:22:33"}, {"192.168.1.20", ""},
      {nullptr, kPiMac},              {"192.168.1.20", nullptr},
  };
  for (const auto& c : cases) {
    OnNeighbourEntry(c.ip, c.mac, 2);
    EXPECT_EQ(Devices().DeviceCount.load(), 0) << (c.ip ? c.ip : "null") << " " << (c.mac ? c.mac : "null");
  }
}

TEST_F(CyclePassesTest, NeighbourEntriesRegisterWithTheirStateButAreNotSeen) {
  OnNeighbourEntry("192.168.1.20", kPiMac, 2);
  OnNeighbourEntry("192.168.1.21", "00:1A:2B:3C:4D:21", 1);
  DeviceTable& d = Devices();
  ASSERT_EQ(d.DeviceCount.load(), 2);
  const int32_t reachable = SlotOfMac(AsciiText(kPiMac));
  const int32_t stale = SlotOfMac(u"00:1A:2B:3C:4D:21");
  ASSERT_NE(reachable, kNoSlot);
  ASSERT_NE(stale, kNoSlot);
  EXPECT_EQ(d.DeviceIp[reachable], u"192.168.1.20");
  EXPECT_EQ(d.DeviceVendor[reachable], kPiVendor);
  EXPECT_EQ(d.DeviceVendor[stale], u"Sconosciuto");
  EXPECT_EQ(d.DeviceState[reachable], kDeviceAnswered);
  EXPECT_EQ(d.DeviceState[stale], kDeviceUnconfirmed);
  EXPECT_EQ(d.DeviceAnswered[reachable], 0) << "a table entry is no live answer";
  EXPECT_TRUE(Shared().DevicesThisCycle.empty()) << "a table entry does not make a device seen";

  AgeDevicesAtCycleEnd();
  EXPECT_EQ(d.DeviceState[reachable], kDeviceNotSeen);
  EXPECT_EQ(d.DeviceMissedCycles[reachable], 1);
}

TEST_F(CyclePassesTest, AgeingCountsMissedCyclesAndStaleEntriesStopReviving) {
  DeviceTable& d = Devices();
  SeenByWorker(u"192.168.1.30", u"B8:27:EB:00:00:30");
  SeenByWorker(u"192.168.1.31", u"B8:27:EB:00:00:31");
  const int32_t kept = SlotOfMac(u"B8:27:EB:00:00:30");
  const int32_t gone = SlotOfMac(u"B8:27:EB:00:00:31");
  AgeDevicesAtCycleEnd();
  EXPECT_EQ(d.DeviceMissedCycles[gone], 0);
  EXPECT_EQ(d.DeviceState[gone], kDeviceAnswered);
  ASSERT_EQ(Shared().DevicesThisCycle.size(), 2u) << "ageing leaves the list as it is";

  // Missed once: the neighbour table still revives it.
  StartCycleTable();
  SeenByWorker(u"192.168.1.30", u"B8:27:EB:00:00:30");
  AgeDevicesAtCycleEnd();
  EXPECT_EQ(d.DeviceMissedCycles[kept], 0);
  EXPECT_EQ(d.DeviceState[gone], kDeviceNotSeen);
  EXPECT_EQ(d.DeviceMissedCycles[gone], 1);
  StartCycleTable();
  OnNeighbourEntry("192.168.1.31", "B8:27:EB:00:00:31", 2);
  EXPECT_EQ(d.DeviceState[gone], kDeviceAnswered);
  EXPECT_EQ(d.DeviceMissedCycles[gone], 0);

  // Missed twice: entries of the table are ignored, whatever the case of their address.
  AgeDevicesAtCycleEnd();
  StartCycleTable();
  AgeDevicesAtCycleEnd();
  EXPECT_EQ(d.DeviceMissedCycles[gone], 2);
  EXPECT_EQ(IsMacMissingCycles(u"b8:27:eb:00:00:31"), 1);
  EXPECT_EQ(IsMacMissingCycles(u"B8:27:EB:00:00:30"), 1);
  EXPECT_EQ(IsMacMissingCycles(u"B8:27:EB:00:00:99"), 0);
  StartCycleTable();
  OnNeighbourEntry("192.168.1.31", "b8:27:eb:00:00:31", 2);
  EXPECT_EQ(d.DeviceState[gone], kDeviceNotSeen);
  EXPECT_EQ(d.DeviceMissedCycles[gone], 2);
  EXPECT_EQ(d.DeviceCount.load(), 2);

  // Seen again by a worker: counted as present at the next cycle end.
  SeenByWorker(u"192.168.1.31", u"B8:27:EB:00:00:31");
  AgeDevicesAtCycleEnd();
  EXPECT_EQ(d.DeviceMissedCycles[gone], 0);
  EXPECT_EQ(d.DeviceMissedCycles[kept], 3);
}

// ---- Multicast-only pass with a scripted engine ----------------------------------------------------

struct Observed {
  const char* ip;  // nullptr: the engine reports no address for this index
  const char* mac;
  const char* cachedName;  // nullptr: no cached name
};
std::vector<Observed> g_observed;

int32_t FakeCount() { return static_cast<int32_t>(g_observed.size()); }
int FakeGet(int32_t n, char* ipOut, char* macOut) {
  if (n < 0 || n >= FakeCount() || g_observed[n].ip == nullptr) return 0;
  std::strncpy(ipOut, g_observed[n].ip, 31);
  std::strncpy(macOut, g_observed[n].mac, 31);
  return 1;
}
int FakeName(const char* ip, char* out, int32_t size) {
  for (const Observed& o : g_observed) {
    if (o.ip && std::strcmp(o.ip, ip) == 0 && o.cachedName) {
      std::strncpy(out, o.cachedName, static_cast<size_t>(size) - 1);
      return 1;
    }
  }
  return 0;
}
const MulticastOnlyEngine kFakeEngine{&FakeCount, &FakeGet, &FakeName};

TEST_F(CyclePassesTest, MulticastOnlyPassRegistersUnansweredSenders) {
  SeenByWorker(u"192.168.1.30", u"B8:27:EB:00:00:30");      // answered in this cycle
  OnNeighbourEntry("192.168.1.34", "00:1A:2B:3C:4D:34", 1);  // in the table, not answered
  g_observed = {
      {"192.168.1.10", "00:1A:2B:3C:4D:10", nullptr},  // the local address
      {"10.1.1.5", "00:1A:2B:3C:4D:05", nullptr},
      {"192.168.1.30", "B8:27:EB:00:00:30", "gia-visto"},
      {"192.168.1.31", "B8:27:EB:00:00:31", "raspi"},
      {"192.168.1.32", "", "stampante"},
      {"192.168.1.33", "", nullptr},  // neither address nor name
      {"192.168.1.34", "", "nas"},    // name only, address already in a slot
      {nullptr, "", nullptr},
  };
  EXPECT_EQ(AddMulticastOnlyDevices(kFakeEngine), 2);

  DeviceTable& d = Devices();
  EXPECT_EQ(d.DeviceCount.load(), 4);
  const int32_t withMac = SlotOfMac(u"B8:27:EB:00:00:31");
  const int32_t nameOnly = SlotOfMac(u"MDNS:192.168.1.32");
  ASSERT_NE(withMac, kNoSlot);
  ASSERT_NE(nameOnly, kNoSlot);
  EXPECT_EQ(d.DeviceVendor[withMac], kPiVendor);
  EXPECT_NE(d.DeviceHostNames[withMac].find(u"raspi"), Text::npos);
  EXPECT_EQ(d.DeviceVendor[nameOnly], u"(solo annuncio multicast)");
  EXPECT_EQ(d.DeviceAnswered[nameOnly], 1);
  const auto& seen = Shared().DevicesThisCycle;
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.back().mac, u"MDNS:192.168.1.32") << "the list holds the key written back";

  // Both answered now: a second pass in the same cycle registers nothing again.
  EXPECT_EQ(AddMulticastOnlyDevices(kFakeEngine), 0);
  EXPECT_EQ(d.DeviceCount.load(), 4);

  AgeDevicesAtCycleEnd();
  EXPECT_EQ(d.DeviceMissedCycles[nameOnly], 0) << "the MDNS: slot counts as seen";
  EXPECT_EQ(d.DeviceMissedCycles[withMac], 0);
  const int32_t tableOnly = SlotOfMac(u"00:1A:2B:3C:4D:34");
  EXPECT_EQ(d.DeviceMissedCycles[tableOnly], 1);
  EXPECT_EQ(d.DeviceState[tableOnly], kDeviceNotSeen);
  g_observed.clear();
}

TEST_F(CyclePassesTest, DefaultEngineWithoutListenerRegistersNothing) {
  EXPECT_EQ(AddMulticastOnlyDevices(), 0);
  EXPECT_EQ(Devices().DeviceCount.load(), 0);
}

// ---- The cycle end as the main loop runs it ------------------------------------------------------

// Two cycles: the passes must run after the table was reset, and in their order, for every
// outcome below to hold.
TEST_F(CyclePassesTest, CycleEndRunsMulticastAgeingAndTrustMarksAfterTheStartReset) {
  ASSERT_TRUE(RewriteFileBytes(TrustFilePath(), "HOST:TELEFONODIANNA\n"));
  DeviceTable& d = Devices();

  // Cycle 1: two devices answer the workers; a phone with a randomised address is only in the
  // neighbour table, without a name, so it has no trust key yet.
  StartCycleTable();
  SeenByWorker(u"192.168.1.50", u"B8:27:EB:00:00:50");
  SeenByWorker(u"192.168.1.51", u"B8:27:EB:00:00:51");
  OnNeighbourEntry("192.168.1.52", "DA:A1:19:00:00:52", 2);
  const int32_t phone = SlotOfMac(u"DA:A1:19:00:00:52");
  ASSERT_NE(phone, kNoSlot);
  EXPECT_EQ(d.DeviceTrusted[phone], 0);
  // Its announcement brings the name: registered, it gets the key the trust marks then find.
  g_observed = {{"192.168.1.52", "DA:A1:19:00:00:52", "telefono-di-anna"}};
  CloseCycle(kFakeEngine);
  EXPECT_EQ(d.DeviceTrusted[phone], 1) << "trust marks after the multicast-only pass";
  EXPECT_EQ(d.DeviceMissedCycles[phone], 0);
  EXPECT_EQ(d.DeviceState[phone], kDeviceAnswered);

  // Cycle 2: .50 only announces itself, .51 is silent. .50 answered in cycle 1: the reset at the
  // start lets the multicast-only pass register it again, so it counts as seen.
  StartCycleTable();
  g_observed = {{"192.168.1.50", "B8:27:EB:00:00:50", nullptr}};
  CloseCycle(kFakeEngine);
  const int32_t announced = SlotOfMac(u"B8:27:EB:00:00:50");
  const int32_t silent = SlotOfMac(u"B8:27:EB:00:00:51");
  EXPECT_EQ(d.DeviceMissedCycles[announced], 0);
  EXPECT_EQ(d.DeviceState[announced], kDeviceAnswered);
  EXPECT_EQ(d.DeviceAnswered[announced], 1);
  EXPECT_EQ(d.DeviceMissedCycles[silent], 1) << "seen in cycle 1 only";
  EXPECT_EQ(d.DeviceState[silent], kDeviceNotSeen);
  EXPECT_EQ(d.DeviceAnswered[silent], 0);
  EXPECT_EQ(d.DeviceMissedCycles[phone], 1);
  g_observed.clear();
}

TEST_F(CyclePassesTest, CycleEndSwitchesToTheLargeLayoutAScanDeferred) {
  const struct {
    const char* name;
    int devices;
    bool request, switched;
  } cases[] = {
      {"requested during the scan", 41, true, true},
      {"more than 40 devices without a request", 41, false, true},
      {"40 devices", 40, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::StartFreshCore(dir_.path(), u"192.168.1.10");
    SharedState& s = Shared();
    s.ScanRunning = true;
    for (int i = 1; i <= c.devices; ++i) {
      char mac[18];
      std::snprintf(mac, sizeof mac, "00:1A:2B:3C:4D:%02X", static_cast<unsigned>(i & 0xFF));
      SeenByWorker(u"192.168.1.100", AsciiText(mac).c_str());
    }
    s.ScanRunning = false;
    s.LargeLayoutRequest = c.request;
    EXPECT_FALSE(s.LargeLayout.load()) << "no switch while workers run";
    g_observed.clear();
    CloseCycle(kFakeEngine);
    EXPECT_EQ(s.LargeLayout.load(), c.switched);
    EXPECT_FALSE(s.LargeLayoutRequest.load());
  }
}

// ---- Trust marks -----------------------------------------------------------------------------------

TEST_F(CyclePassesTest, TrustMarksNeedAnExistingFileAndOnlyEverSet) {
  DeviceTable& d = Devices();
  OnNeighbourEntry("192.168.1.40", "00:1A:2B:3C:4D:40", 2);
  OnNeighbourEntry("192.168.1.41", "00:1A:2B:3C:4D:41", 2);
  const int32_t listed = SlotOfMac(u"00:1A:2B:3C:4D:40");
  const int32_t marked = SlotOfMac(u"00:1A:2B:3C:4D:41");
  d.DeviceTrusted[marked] = 1;  // trusted by the user in the panel

  ApplyTrustFile();
  EXPECT_EQ(d.DeviceTrusted[listed], 0);
  EXPECT_EQ(d.DeviceTrusted[marked], 1) << "no trust file changes no mark";
  ASSERT_TRUE(CreateFolder(TrustFilePath()));
  ApplyTrustFile();
  EXPECT_EQ(d.DeviceTrusted[listed], 0) << "a folder is no trust file";
  ASSERT_TRUE(DeleteFile(TrustFilePath()) || std::remove(TrustFilePath().c_str()) == 0);

  ASSERT_TRUE(RewriteFileBytes(TrustFilePath(), " 00:1a:2b:3c:4d:40 \r\n"));
  ApplyTrustFile();
  EXPECT_EQ(d.DeviceTrusted[listed], 1);
  EXPECT_EQ(d.DeviceTrusted[marked], 1);
}

}  // namespace
}  // namespace tarvolis
