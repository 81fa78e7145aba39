// The alert gate at a slot's insertion, the arming rule as the gate applies it, and the queue:
// one waiting row per device key, in order, at most 256.
#include "app/alert_queue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/alert_arming.h"
#include "platform/files.h"
#include "tests/app/alert_queue_fixture.h"

namespace tarvolis {
namespace {

using test::AlertFixture;
using test::QueueCount;

using AlertQueueTest = AlertFixture;

TEST(AlertQueueKey, DeviceKeyOrIpUsesTheDeviceKeyElseTheTrimmedAddress) {
  struct Case {
    Text mac, hostNames, ip, key;
  };
  const Case cases[] = {
      {u" a4:5e:60:01:02:03 ", u"", u"192.168.77.20", u"A4:5E:60:01:02:03"},
      // A randomised address is keyed by its meaningful host names.
      {u"da:a1:19:00:00:01", u"iphone-di-marta", u"192.168.77.21", u"HOST:IPHONEDIMARTA"},
      // No key at all: the address, trimmed of blanks and control characters, upper-cased.
      {u"da:a1:19:00:00:02", u"", u" \t192.168.77.22\r\n", u"IP:192.168.77.22"},
      {u"", u"stampante", u"fe80::a", u"IP:FE80::A"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DeviceKeyOrIp(c.mac, c.hostNames, c.ip), c.key) << TextToUtf8(c.ip);
}

TEST_F(AlertQueueTest, OneWaitingRowPerDeviceKeyInArrivalOrder) {
  InsertDevice(u"192.168.77.20", u"a4:5e:60:01:02:03", u"Apple");
  // Same hardware address in another case at another address: the same device.
  InsertDevice(u"192.168.77.99", u"A4:5E:60:01:02:03", u"Apple");
  // Two devices without a key are told apart by their addresses.
  InsertDevice(u"192.168.77.30", u"", u"");
  InsertDevice(u"192.168.77.31", u"", u"");
  InsertDevice(u"192.168.77.31", u"", u"");

  {
    ScopedLock lock(Mutexes().MailMutex);
    const AlertQueueState& q = AlertQueue();
    ASSERT_EQ(q.AlertQueueCount, 3);
    EXPECT_EQ(q.AlertQueueKey[0], u"A4:5E:60:01:02:03");
    EXPECT_EQ(q.AlertQueueIp[0], u"192.168.77.20");
    EXPECT_EQ(q.AlertQueueMac[0], u"a4:5e:60:01:02:03");
    EXPECT_EQ(q.AlertQueueVendor[0], u"Apple");
    EXPECT_EQ(q.AlertQueueKey[1], u"IP:192.168.77.30");
    EXPECT_EQ(q.AlertQueueKey[2], u"IP:192.168.77.31");
  }

  // Once taken, the device's key can wait again; the later rows moved up, texts intact.
  const QueuedAlert first = TakeOldestAlert();
  EXPECT_EQ(first.ip, u"192.168.77.20");
  EXPECT_EQ(first.mac, u"a4:5e:60:01:02:03");
  EXPECT_EQ(first.vendor, u"Apple");
  InsertDevice(u"192.168.77.40", u"a4:5e:60:01:02:03", u"Apple");
  ScopedLock lock(Mutexes().MailMutex);
  const AlertQueueState& q = AlertQueue();
  ASSERT_EQ(q.AlertQueueCount, 3);
  EXPECT_EQ(q.AlertQueueIp[0], u"192.168.77.30");
  EXPECT_EQ(q.AlertQueueIp[1], u"192.168.77.31");
  EXPECT_EQ(q.AlertQueueIp[2], u"192.168.77.40");
}

TEST_F(AlertQueueTest, A257thDistinctAlertIsDroppedAndTheFirst256KeepTheirOrder) {
  ScopedLock status(Mutexes().StatusMutex);
  DeviceTable& d = Devices();
  for (int i = 0; i < 257; ++i) {
    d.DeviceIp[0] = BytesToText("10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200));
    QueueAlertForDevice(0);
  }
  ScopedLock mail(Mutexes().MailMutex);
  const AlertQueueState& q = AlertQueue();
  ASSERT_EQ(q.AlertQueueCount, 256);
  EXPECT_EQ(q.AlertQueueIp[0], u"10.0.0.0");
  EXPECT_EQ(q.AlertQueueIp[199], u"10.0.0.199");
  EXPECT_EQ(q.AlertQueueIp[255], u"10.0.1.55");
}

TEST_F(AlertQueueTest, TakingFromAnEmptyQueueGivesNothingAndChangesNothing) {
  const QueuedAlert none = TakeOldestAlert();
  EXPECT_TRUE(none.ip.empty() && none.mac.empty() && none.vendor.empty());
  EXPECT_EQ(QueueCount(), 0);
}

TEST_F(AlertQueueTest, TheGateQueuesOnlyForAnArmedSwitchedOnValidUnblockedRecipient) {
  struct Case {
    const char* name;
    std::function<void(AlertFixture&)> arrange;
    int32_t slotOffset;  // slot = DeviceCount + offset
    int32_t queued;
  };
  const Case cases[] = {
      {"all set, slot being inserted", [](AlertFixture&) {}, 0, 1},
      {"not armed", [](AlertFixture&) { Shared().AlertArmed = false; }, 0, 0},
      {"alerts off", [](AlertFixture&) { EmailAlertEnabled() = 0; }, 0, 0},
      {"invalid recipient", [](AlertFixture&) { SetAlertRecipient(u"ops@example"); }, 0, 0},
      {"no recipient", [](AlertFixture&) { SetAlertRecipient(u""); }, 0, 0},
      {"block state file", [](AlertFixture&) { WriteBlockState(20000); }, 0, 0},
      {"empty block state file",
       [](AlertFixture&) { RewriteFileBytes(Paths().ServiceStatePath, ""); }, 0, 0},
      {"folder named like the block state file",
       [](AlertFixture&) { std::filesystem::create_directory(Paths().ServiceStatePath); }, 0, 1},
      {"slot beyond the one being inserted", [](AlertFixture&) {}, 1, 0},
      {"slot already counted", [](AlertFixture&) {}, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.arrange(*this);
    {
      ScopedLock lock(Mutexes().StatusMutex);
      Devices().DeviceCount = 1;
      const int32_t slot = 1 + c.slotOffset;
      Devices().DeviceIp[slot] = u"192.168.77.50";
      Devices().DeviceMac[slot] = u"b8:27:eb:00:00:01";
      MaybeQueueAlert(slot);
      MaybeQueueAlert(-1);
    }
    EXPECT_EQ(QueueCount(), c.queued);
  }
}

TEST_F(AlertQueueTest, AFullTableQueuesNothingForASlotPastTheLastColumn) {
  ScopedLock lock(Mutexes().StatusMutex);
  Devices().DeviceCount = MaxDevices;
  MaybeQueueAlert(MaxDevices);
  EXPECT_EQ(QueueCount(), 0);
}

TEST_F(AlertQueueTest, TheGateArmsAlertsOnlyTwentySecondsIntoCycleTwo) {
  struct Case {
    int32_t cycle;
    int64_t cycle2Start;  // 0: cycle 2 has not begun
    int64_t elapsed;
    bool armed;
  };
  const Case cases[] = {
      {2, kStart, 19999, false}, {2, kStart, 20000, true},  {2, 0, 50000, false},
      {1, 0, 50000, false},      {3, kStart, 20000, false}, {3, kStart, 900000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cycle " << c.cycle << " elapsed " << c.elapsed);
    TearDown();
    SetUp();
    Shared().AlertArmed = false;
    Shared().CycleNumber = c.cycle;
    Shared().Cycle2Start = c.cycle2Start;
    SetFakeClock(kStart + c.elapsed);
    InsertDevice(u"192.168.77.60", u"00:11:32:00:00:01", u"Synology");
    EXPECT_EQ(Shared().AlertArmed.load(), c.armed);
    EXPECT_EQ(QueueCount(), c.armed ? 1 : 0);
    const StatusBanner banner = ReadBanner();
    if (c.armed) {
      EXPECT_EQ(banner.text, u"ALERT EMAIL attivo: rete iniziale acquisita");
      EXPECT_FALSE(banner.isError);
      EXPECT_EQ(banner.until, kStart + c.elapsed + 3500);
    } else {
      EXPECT_TRUE(banner.text.empty());
    }
  }
}

TEST_F(AlertQueueTest, DevicesInsertedBeforeArmingNeverGetAnAlert) {
  Shared().AlertArmed = false;
  Shared().CycleNumber = 2;
  Shared().Cycle2Start = kStart;
  InsertDevice(u"192.168.77.70", u"00:11:32:00:00:02", u"Synology");
  SetFakeClock(kStart + 20000);
  ArmAlerts();
  ASSERT_TRUE(Shared().AlertArmed.load());
  InsertDevice(u"192.168.77.71", u"00:11:32:00:00:03", u"Synology");
  ScopedLock lock(Mutexes().MailMutex);
  ASSERT_EQ(AlertQueue().AlertQueueCount, 1);
  EXPECT_EQ(AlertQueue().AlertQueueIp[0], u"192.168.77.71");
}

}  // namespace
}  // namespace tarvolis
