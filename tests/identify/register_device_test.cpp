#include "identify/register_device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/mutexes.h"
#include "core/shared_state.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace tarvolis {
namespace {

class RegisterDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetCoreStateForTest();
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

TEST_F(RegisterDeviceTest, InsertionStateByAddress) {
  struct Case {
    const char16_t* ip;
    int32_t alive, neighbour;
    int32_t state, type, osAssigned, answered;
    const char16_t* local = u"192.168.1.10";
  };
  const Case cases[] = {
      {u"192.168.1.254", 1, -1, 2, 20, 6, 1},
      // the update sets GatewaySlot, OS untouched
      {u"192.168.0.1", 1, -1, 2, 20, 0, 1, u"192.168.0.10"},
      {u"192.168.1.10", 1, -1, 4, 0, 0, 1},  // this computer
      {u"192.168.1.50", 0, 2, 1, 0, 0, 0},   // reachable neighbour: alive but not answered
      {u"192.168.1.51", 0, 1, 5, 0, 0, 0},   // stale neighbour: unconfirmed
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.ip));
    ResetCoreStateForTest();
    SetAppPaths(dir_.string());
    Shared().LocalIp = c.local;
    Shared().GatewaySlot = -7;
    Register(Info(c.ip, Mac(++i).c_str()), c.alive, c.neighbour);
    ASSERT_EQ(Devices().DeviceCount.load(), 1);
    EXPECT_EQ(Devices().DeviceState[0], c.state);
    EXPECT_EQ(Devices().DeviceType[0], c.type);
    EXPECT_EQ(Devices().DeviceOsAssigned[0], c.osAssigned);
    EXPECT_EQ(Devices().DeviceAnswered[0], c.answered);
    EXPECT_EQ(Devices().DeviceMissedCycles[0], 0);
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

TEST_F(RegisterDeviceTest, UpdateStateFromNeighbourTable) {
  Register(Info(u"192.168.1.60", u"00:1A:2B:00:00:60"));
  DeviceTable& d = Devices();
  d.DeviceState[0] = kDeviceNotSeen;
  Register(Info(u"192.168.1.60", u"00:1A:2B:00:00:60"), 0, 1);
  EXPECT_EQ(d.DeviceState[0], kDeviceUnconfirmed) << "stale entry, no missed cycle: unconfirmed";

  d.DeviceState[0] = kDeviceNotSeen;
  Register(Info(u"192.168.1.60", u"00:1A:2B:00:00:60"), 0, 2);
  EXPECT_EQ(d.DeviceState[0], kDeviceAnswered);

  d.DeviceState[0] = kDeviceNotSeen;
  d.DeviceMissedCycles[0] = 2;
  Register(Info(u"192.168.1.60", u"00:1A:2B:00:00:60"), 0, 1);
  EXPECT_EQ(d.DeviceState[0], kDeviceNotSeen) << "a device that missed cycles stays unseen";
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
