#include "identify/register_device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "model/device_cache.h"
#include "model/host_caches.h"
#include "model/key_files.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace tarvolis {
namespace {

class RegisterDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    // Registration reads and fills the caches by MAC, and the tests reuse MACs: an earlier test's
    // cached device would come back in this one.
    ResetCoreStateForTest();
    ResetDeviceCacheForTest();
    ResetHostCachesForTest();
    dir_ = std::filesystem::temp_directory_path() /
           ("tv_register_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetAppPaths(dir_.string());
    Shared().LocalIp = u"192.168.1.10";
    SetFakeClock(1000000);
  }
  void TearDown() override {
    UseRealClock();
    std::filesystem::remove_all(dir_);
  }

  static TDeviceInfo Info(const char16_t* ip, const char16_t* mac, const char16_t* host = u"",
                          const char16_t* vendor = u"Sconosciuto") {
    TDeviceInfo info;
    info.ip = ip;
    info.mac = mac;
    info.HostName = host;
    info.vendor = vendor;
    return info;
  }

  static void Register(TDeviceInfo info, int32_t alive = 1, int32_t state = -1) {
    ScopedLock lock(Mutexes().StatusMutex);
    RegisterDevice(info, alive, state);
  }

  static Text Mac(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "00:1A:2B:%02X:%02X:%02X", (i >> 16) & 0xFF, (i >> 8) & 0xFF,
                  i & 0xFF);
    return AsciiText(buf);
  }

  std::filesystem::path dir_;
};

TEST_F(RegisterDeviceTest, GateAndKeys) {
  Register(Info(u"10.0.0.5", u"00:1A:2B:3C:4D:5E"));
  EXPECT_EQ(Devices().DeviceCount.load(), 0) << "addresses outside 192. are never registered";

  Register(Info(u"192.168.1.30", u"", u"192.168.1.30"));
  Register(Info(u"192.168.1.31", u"", u"192.168.1.77"));
  Register(Info(u"192.168.1.32", u""));
  EXPECT_EQ(Devices().DeviceCount.load(), 0) << "no usable address and no real name: ignored";

  TDeviceInfo named = Info(u"192.168.1.30", u"", u"stampante");
  {
    ScopedLock lock(Mutexes().StatusMutex);
    RegisterDevice(named, 1, -1);
  }
  EXPECT_EQ(named.mac, u"MDNS:192.168.1.30") << "the key is written back into the record";
  ASSERT_EQ(Devices().DeviceCount.load(), 1);
  EXPECT_EQ(Devices().DeviceMac[0], u"MDNS:192.168.1.30");
  EXPECT_EQ(Devices().DeviceHostNames[0], u"stampante");

  // The written-back record registers again under the same key.
  Register(named);
  EXPECT_EQ(Devices().DeviceCount.load(), 1);
}

TEST_F(RegisterDeviceTest, SameKeyUpdatesAndCaseMakesANewKey) {
  Register(Info(u"192.168.1.40", u"00:1A:2B:3C:4D:5E", u"tv-sala"));
  Register(Info(u"192.168.1.41", u"00:1A:2B:3C:4D:5E", u"tv-sala"));
  ASSERT_EQ(Devices().DeviceCount.load(), 1);
  EXPECT_EQ(Devices().DeviceIp[0], u"192.168.1.41") << "a device keeps its slot when its address changes";

  Register(Info(u"192.168.1.42", u"00:1a:2b:3c:4d:5e"));
  EXPECT_EQ(Devices().DeviceCount.load(), 2) << "keys compare case-sensitively";
}

// Whether the trust file lists the key (written trimmed and upper-cased).
bool TrustFileLists(TextView key) {
  for (const Text& listed : ReadKeyListFile(TrustFilePath()))
    if (listed == key) return true;
  return false;
}

TEST_F(RegisterDeviceTest, CycleCountsEachRegisteredDeviceOnce) {
  ScopedLock lock(Mutexes().StatusMutex);
  const TDeviceInfo seen[] = {
      Info(u"192.168.1.40", u"00:1A:2B:3C:4D:5E"),
      Info(u"192.168.1.40", u"00:1A:2B:3C:4D:5E"),       // the multicast pass sees it again
      Info(u"192.168.1.41", u"00:1A:2B:3C:4D:5E"),       // same device, new address
      Info(u"192.168.1.45", u"", u"stampante"),          // "MDNS:" key
      Info(u"192.168.1.45", u"", u"stampante"),
      Info(u"10.0.0.5", u"00:1A:2B:3C:4D:99"),           // refused: not registered
  };
  for (TDeviceInfo info : seen) RegisterSeenDevice(info);
  EXPECT_EQ(Shared().DevicesThisCycle.size(), std::size(seen));
  EXPECT_EQ(DistinctDevicesThisCycle(), 2);
  Shared().DevicesThisCycle.clear();
  EXPECT_EQ(DistinctDevicesThisCycle(), 0);
}

TEST_F(RegisterDeviceTest, InsertionStateByAddress) {
  struct Case {
    const char16_t* ip;
    int32_t alive, neighbour;
    int32_t state, type, osAssigned, answered;
    bool trustListed;   // the key is added to the trust file
    bool gatewayNames;  // GatewayHostNames takes the slot's host names
    const char16_t* local = u"192.168.1.10";
  };
  const Case cases[] = {
      {u"192.168.1.254", 1, -1, 2, 20, 6, 1, true, true},
      {u"192.168.1.1", 1, -1, 2, 20, 6, 1, true, true},
      // the update sets GatewaySlot, OS untouched
      {u"192.168.0.1", 1, -1, 2, 20, 0, 1, false, false, u"192.168.0.10"},
      {u"192.168.1.10", 1, -1, 4, 0, 0, 1, true, false},   // this computer
      {u"192.168.1.50", 0, 2, 1, 0, 0, 0, false, false},   // reachable neighbour: alive but not answered
      {u"192.168.1.51", 0, 1, 5, 0, 0, 0, false, false},   // stale neighbour: unconfirmed
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.ip));
    ResetCoreStateForTest();
    std::filesystem::remove(dir_ / "trust_config.txt");
    SetAppPaths(dir_.string());
    Shared().LocalIp = c.local;
    Shared().GatewaySlot = -7;
    const Text mac = Mac(++i);
    Register(Info(c.ip, mac.c_str(), u"salotto"), c.alive, c.neighbour);
    ASSERT_EQ(Devices().DeviceCount.load(), 1);
    EXPECT_EQ(Devices().DeviceState[0], c.state);
    EXPECT_EQ(Devices().DeviceType[0], c.type);
    EXPECT_EQ(Devices().DeviceOsAssigned[0], c.osAssigned);
    EXPECT_EQ(Devices().DeviceAnswered[0], c.answered);
    EXPECT_EQ(Devices().DeviceMissedCycles[0], 0);
    EXPECT_EQ(TrustFileLists(mac), c.trustListed);
    EXPECT_EQ(Shared().GatewayHostNames, c.gatewayNames ? Text(u"salotto") : Text());
    if (c.state == kDeviceGateway) {
      EXPECT_EQ(Shared().GatewaySlot.load(), 0);
    }
  }
}

TEST_F(RegisterDeviceTest, AddressOutsideTheLocalSubnetIsNotRegistered) {
  Shared().LocalIp = u"192.168.1.10";
  int i = 0;
  for (const char16_t* ip : {u"192.168.0.7", u"192.168.1.0", u"192.168.1.255", u"203.0.113.7"})
    Register(Info(ip, Mac(++i).c_str(), u"forged"));
  EXPECT_EQ(Devices().DeviceCount.load(), 0);
}

TEST_F(RegisterDeviceTest, OwnAddressWithGatewaySuffixEndsAsGateway) {
  Shared().LocalIp = u"192.168.1.1";
  Register(Info(u"192.168.1.1", u"00:1A:2B:00:00:01"));
  EXPECT_EQ(Devices().DeviceState[0], kDeviceGateway);
  EXPECT_EQ(Devices().DeviceTrusted[0], 1);
}

TEST_F(RegisterDeviceTest, UpdateStateAndAnsweredFlag) {
  struct Case {
    const char* name;
    int32_t state, missed;  // the slot before the update
    int32_t alive, neighbour;
    int32_t wantState, wantMissed, wantAnswered;
  };
  const Case cases[] = {
      {"stale entry, no missed cycle", kDeviceNotSeen, 0, 0, 1, kDeviceUnconfirmed, 0, 0},
      {"stale entry after missed cycles", kDeviceNotSeen, 2, 0, 1, kDeviceNotSeen, 2, 0},
      {"reachable entry", kDeviceNotSeen, 2, 0, 2, kDeviceAnswered, 0, 0},
      {"reachable entry keeps a set state", kDeviceUnconfirmed, 0, 0, 2, kDeviceUnconfirmed, 0, 0},
      {"stale entry keeps a set state", kDeviceUnconfirmed, 0, 0, 1, kDeviceUnconfirmed, 0, 0},
      {"live answer", kDeviceNotSeen, 3, 1, -1, kDeviceAnswered, 0, 1},
      {"live answer on an unconfirmed slot", kDeviceUnconfirmed, 0, 1, -1, kDeviceAnswered, 0, 1},
  };
  const TDeviceInfo info = Info(u"192.168.1.60", u"00:1A:2B:00:00:60");
  Register(info, 0, 1);
  DeviceTable& d = Devices();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.DeviceState[0] = c.state;
    d.DeviceMissedCycles[0] = c.missed;
    d.DeviceAnswered[0] = 0;
    Register(info, c.alive, c.neighbour);
    EXPECT_EQ(d.DeviceState[0], c.wantState);
    EXPECT_EQ(d.DeviceMissedCycles[0], c.wantMissed);
    EXPECT_EQ(d.DeviceAnswered[0], c.wantAnswered);
  }
}

// This computer is trusted again by every update, also when the trust file lost its key.
TEST_F(RegisterDeviceTest, OwnAddressIsListedAgainByAnUpdate) {
  Register(Info(u"192.168.1.10", u"00:1A:2B:00:00:10"));
  EXPECT_TRUE(TrustFileLists(u"00:1A:2B:00:00:10"));
  std::filesystem::remove(dir_ / "trust_config.txt");
  Devices().DeviceTrusted[0] = 0;
  Register(Info(u"192.168.1.10", u"00:1A:2B:00:00:10"));
  EXPECT_TRUE(TrustFileLists(u"00:1A:2B:00:00:10"));
  EXPECT_EQ(Devices().DeviceTrusted[0], 1);
  EXPECT_EQ(Devices().DeviceState[0], kDeviceThisComputer);
}

TEST_F(RegisterDeviceTest, UpdateReplacesTheDhcpClass) {
  TDeviceInfo info = Info(u"192.168.1.61", u"00:1A:2B:00:00:61");
  info.vclass = u"udhcp 1.30.1";
  Register(info);
  EXPECT_EQ(Devices().DeviceDhcpClass[0], u"udhcp 1.30.1");
  info.vclass = u"android-dhcp-13";
  Register(info);
  EXPECT_EQ(Devices().DeviceDhcpClass[0], u"android-dhcp-13") << "replaced, not merged";
  info.vclass.clear();
  Register(info);
  EXPECT_EQ(Devices().DeviceDhcpClass[0], u"android-dhcp-13") << "no class probed: kept";
}

// The console vendors decide the type after the host-name rules of every update.
TEST_F(RegisterDeviceTest, ConsoleVendorOverridesTheHostNameType) {
  const struct {
    const char16_t* vendor;
    int32_t type;
  } cases[] = {
      {u"Nintendo Co.,Ltd", 76},
      {u"Sony Interactive Entertainment Inc.", 75},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.vendor));
    const Text mac = Mac(++i);
    const TDeviceInfo info = Info(u"192.168.1.62", mac.c_str(), u"tv-salotto", c.vendor);
    Register(info);
    const int32_t s = SlotOfMac(mac);
    ASSERT_NE(s, kNoSlot);
    EXPECT_EQ(Devices().DeviceType[s], c.type) << "the TV word gives 28 first";
  }
}

// A slot first stored without a vendor learns it is a desktop board: the generic PC item goes,
// the board label comes.
TEST_F(RegisterDeviceTest, UpdateWithABoardVendorReplacesTheGenericPcLabel) {
  Register(Info(u"192.168.1.63", u"00:1A:2B:00:00:63", u"fedora-box"));
  DeviceTable& d = Devices();
  ASSERT_EQ(TextToUtf8(d.DeviceDescription[0]), "Desktop/Laptop PC");
  Register(Info(u"192.168.1.63", u"00:1A:2B:00:00:63", u"fedora-box", u"ASRock Incorporation"));
  EXPECT_EQ(TextToUtf8(d.DeviceDescription[0]), "PC fisso con scheda madre ASRock");
  EXPECT_EQ(d.DeviceType[0], 36);
}

TEST_F(RegisterDeviceTest, GatewayUpdateKeepsADistributionShownOs) {
  Register(Info(u"192.168.1.254", u"00:1A:2B:00:00:FE"));
  DeviceTable& d = Devices();
  d.DeviceOsAssigned[0] = 17;
  d.DeviceOsScan[0] = 20;
  Register(Info(u"192.168.1.254", u"00:1A:2B:00:00:FE"));
  EXPECT_EQ(d.DeviceOsAssigned[0], 17);
  EXPECT_EQ(d.DeviceOsFinal[0], 20);
}

TEST_F(RegisterDeviceTest, UnknownVendorOnUpdateKeepsTheStoredVendor) {
  Register(Info(u"192.168.1.70", u"00:1A:2B:00:00:70", u"", u"Acme Networks"));
  Register(Info(u"192.168.1.70", u"00:1A:2B:00:00:70", u"", u"SCONOSCIUTO"));
  EXPECT_EQ(Devices().DeviceVendor[0], u"Acme Networks");

  Register(Info(u"192.168.1.71", u"00:1A:2B:00:00:71", u"", u"bsh hausgeraete gmbh"));
  EXPECT_EQ(Devices().DeviceVendor[1], u"BSH HAUSGER");
}

// The appliance maker's newer registry name is stored as the same maker, not as a Jiangsu chip.
TEST_F(RegisterDeviceTest, NewerBshNameIsStoredAsTheApplianceMaker) {
  for (int pass = 0; pass < 2; ++pass) {  // the insertion, then an update of the slot
    SCOPED_TRACE(pass);
    Register(Info(u"192.168.1.72", u"48:26:4C:00:00:72", u"", u"BSH Electrical Appliances (Jiangsu) Co., Ltd."));
    const DeviceTable& d = Devices();
    EXPECT_EQ(d.DeviceVendor[0], u"BSH HAUSGER");
    EXPECT_EQ(d.DeviceType[0], 42);
    EXPECT_EQ(d.DeviceLaptopVendor[0], 0);
    EXPECT_EQ(TextToUtf8(d.DeviceDescription[0]).find("CPU ATOM"), std::string::npos);
  }
}

TEST_F(RegisterDeviceTest, LargeLayoutRequestedOnlyDuringAScan) {
  Shared().ScanRunning = true;
  for (int i = 1; i <= 40; ++i) Register(Info(u"192.168.1.100", Mac(i).c_str()));
  EXPECT_FALSE(Shared().LargeLayoutRequest.load()) << "40 devices fit the small layout";
  Register(Info(u"192.168.1.100", Mac(41).c_str()));
  EXPECT_TRUE(Shared().LargeLayoutRequest.load());

  ResetCoreStateForTest();
  SetAppPaths(dir_.string());
  for (int i = 1; i <= 41; ++i) Register(Info(u"192.168.1.100", Mac(i).c_str()));
  EXPECT_FALSE(Shared().LargeLayoutRequest.load()) << "outside a scan the layout switches at once";
}

TEST_F(RegisterDeviceTest, FullTableWarnsOnceAndStillUpdatesKnownDevices) {
  for (int i = 1; i <= MaxDevices; ++i) Register(Info(u"192.168.1.100", Mac(i).c_str()));
  ASSERT_EQ(Devices().DeviceCount.load(), MaxDevices);
  EXPECT_FALSE(Shared().DeviceLimitWarned.load());

  Register(Info(u"192.168.1.101", Mac(85).c_str()));
  EXPECT_EQ(Devices().DeviceCount.load(), MaxDevices);
  EXPECT_TRUE(Shared().DeviceLimitWarned.load());
  EXPECT_EQ(Shared().DeviceLimitWarningUntil.load(), NowMs() + 8000);

  AdvanceFakeClock(500);
  Register(Info(u"192.168.1.102", Mac(86).c_str()));
  EXPECT_EQ(Shared().DeviceLimitWarningUntil.load(), NowMs() - 500 + 8000) << "warned only once";

  Register(Info(u"192.168.1.103", Mac(7).c_str()));
  EXPECT_EQ(Devices().DeviceIp[6], u"192.168.1.103") << "a known device is updated when full";
  EXPECT_EQ(SlotOfMac(Mac(85)), kNoSlot);
  EXPECT_EQ(DeviceLimitWarningText(), u"ATTENZIONE: LIMITE MASSIMO DISPOSITIVI RAGGIUNTO (84)");
}

TEST_F(RegisterDeviceTest, TrustListMatchesTheStoreKey) {
  // The trust file is written with store keys: hardware addresses in upper case, and the
  // host-name key for randomised addresses.
  ASSERT_TRUE(RewriteLines(dir_.string() + "/trust_config.txt",
                           {"  00:1a:2b:00:00:90 ", "HOST:TELEFONODIANNA"}));
  Register(Info(u"192.168.1.90", u"00:1A:2B:00:00:90"));
  Register(Info(u"192.168.1.91", u"DA:A1:19:00:00:91", u"telefono-di-anna"));
  Register(Info(u"192.168.1.92", u"00:1A:2B:00:00:92"));
  DeviceTable& d = Devices();
  ASSERT_EQ(d.DeviceCount.load(), 3);
  EXPECT_EQ(d.DeviceTrusted[0], 1);
  EXPECT_EQ(d.DeviceTrusted[1], 1) << "a randomised address is trusted by its host-name key";
  EXPECT_EQ(d.DeviceTrusted[2], 0);
}

TEST_F(RegisterDeviceTest, ModelAndServerLabelTheNewSlot) {
  TDeviceInfo info = Info(u"192.168.1.80", u"00:1A:2B:00:00:80", u"", u"Acme");
  info.model = u"MacBookPro18,1";
  info.httpServer = u"Microsoft-IIS/10.0";
  Register(info);
  DeviceTable& d = Devices();
  EXPECT_EQ(d.DeviceModel[0], u"MacBookPro18,1");
  EXPECT_EQ(d.DeviceType[0], 38);
  EXPECT_EQ(d.DeviceOsScan[0], 9) << "an IIS banner means Windows";
  EXPECT_EQ(d.DeviceHttpServer[0], u"Microsoft-IIS/10.0");
  EXPECT_FALSE(d.DeviceFirstSeen[0].empty());
  EXPECT_EQ(d.DeviceFirstSeen[0].size(), 8u);
}

}  // namespace
}  // namespace tarvolis
