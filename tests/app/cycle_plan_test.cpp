#include "app/cycle_plan.h"

#include <gtest/gtest.h>

#include "app/alert_arming.h"
#include "model/local_address.h"
#include "model/shared_state.h"
#include "platform/clock.h"

namespace tarvolis {
namespace {

TEST(WakePlan, FirstCycleSkipsWakeAndBrowseLaterCyclesShorten) {
  struct Case {
    int32_t cycle, sweepsSoFar;
    bool run;
    int32_t rounds, browseMs;
  };
  const Case cases[] = {
      {1, 0, false, 0, 0},
      {2, 0, true, 2, 9000},
      {3, 1, true, 1, 5000},
      {17, 15, true, 1, 5000},
  };
  for (const Case& c : cases) {
    const WakePlan plan = WakePlanForCycle(c.cycle, c.sweepsSoFar);
    EXPECT_EQ(plan.run, c.run) << "cycle " << c.cycle;
    EXPECT_EQ(plan.rounds, c.rounds) << "cycle " << c.cycle;
    EXPECT_EQ(plan.browseMs, c.browseMs) << "cycle " << c.cycle;
  }
}

std::vector<Text> Ips(const std::deque<TScanTask>& queue) {
  std::vector<Text> ips;
  for (const TScanTask& t : queue) ips.push_back(t.ip);
  return ips;
}

TEST(ScanQueue, HostsOneToTwoFiftyFourInOrder) {
  const auto ips = Ips(BuildScanQueue(u"192.168.77.", u""));
  ASSERT_EQ(ips.size(), 254u);
  EXPECT_EQ(ips.front(), u"192.168.77.1");
  EXPECT_EQ(ips[9], u"192.168.77.10");
  EXPECT_EQ(ips.back(), u"192.168.77.254");
}

TEST(ScanQueue, AnnouncedAddressesGoToTheFrontLastFirstAndTrimmed) {
  const auto ips = Ips(BuildScanQueue(u"192.168.77.", u" 192.168.77.20 ,192.168.77.5,,  "));
  ASSERT_EQ(ips.size(), 256u);  // ScanTotal 256: both kept, also though they are queued again
  EXPECT_EQ(ips[0], u"192.168.77.5");
  EXPECT_EQ(ips[1], u"192.168.77.20");
  EXPECT_EQ(ips[2], u"192.168.77.1");

  const auto one = Ips(BuildScanQueue(u"192.168.1.", u"  192.168.1.7\t"));
  ASSERT_EQ(one.size(), 255u);
  EXPECT_EQ(one[0], u"192.168.1.7");
}

TEST(ScanQueue, AnnouncedItemsOutsideTheSubnetOrMalformedAreDropped) {
  const Text dropped[] = {
      u"10.0.0.5",           u"8.8.8.8",        u"192.168.9.5",      u"192.168.77.0",
      u"192.168.77.255",     u"192.168.77.256", u"192.168.77.05",    u"192.168.77.5x",
      u"192.168.77.5.1",     u"192.168.77.",    u"192.168.77.5;rm",  u"192.168.77.-1",
      u"host.local",         u"192.168.771.5",
  };
  for (const Text& item : dropped)
    EXPECT_EQ(BuildScanQueue(u"192.168.77.", item).size(), 254u) << TextToUtf8(item);
  // Duplicates of the mDNS and WS-Discovery lists are both queued.
  EXPECT_EQ(BuildScanQueue(u"192.168.77.", u"192.168.77.9,192.168.77.9").size(), 256u);
}

TEST(AnnouncedAddresses, JoinedWithCommaOrEitherAlone) {
  EXPECT_EQ(JoinAnnouncedAddresses(u"", u""), u"");
  EXPECT_EQ(JoinAnnouncedAddresses(u"a", u""), u"a");
  EXPECT_EQ(JoinAnnouncedAddresses(u"", u"b"), u"b");
  EXPECT_EQ(JoinAnnouncedAddresses(u"a,c", u"b"), u"a,c,b");
}

TEST(LocalAddress, SubnetPrefixAndUsableIp) {
  EXPECT_EQ(SubnetPrefix(u"192.168.77.10"), u"192.168.77.");
  EXPECT_EQ(SubnetPrefix(u"10.1.2.3"), u"10.1.2.");
  EXPECT_EQ(SubnetPrefix(u"localhost"), u"192.168.1.");
  EXPECT_EQ(SubnetPrefix(u""), u"192.168.1.");

  struct Case {
    const char16_t* ip;
    int32_t usable;
  };
  const Case cases[] = {{u"", 0},          {u"127.0.0.1", 0},      {u"0.0.0.0", 0},
                        {u" 127.0.0.1", 1}, {u"192.168.77.10", 1}, {u"127.0.0.2", 1}};
  for (const Case& c : cases) EXPECT_EQ(IsUsableIp(c.ip), c.usable) << TextToUtf8(c.ip);
}

TEST(AlertArming, OnlyDuringCycleTwoAfterTwentySeconds) {
  const int64_t start = 1'000'000;
  EXPECT_FALSE(AlertArmingDue(false, 2, start, start + 19999));
  EXPECT_TRUE(AlertArmingDue(false, 2, start, start + 20000));
  EXPECT_FALSE(AlertArmingDue(true, 2, start, start + 50000));
  EXPECT_FALSE(AlertArmingDue(false, 3, start, start + 50000));
  EXPECT_FALSE(AlertArmingDue(false, 1, start, start + 50000));
  EXPECT_FALSE(AlertArmingDue(false, 2, 0, start + 50000));
}

TEST(AlertArming, ArmsOnceAndShowsTheBanner) {
  ResetCoreStateForTest();
  SetFakeClock(500'000);
  Shared().CycleNumber = 2;
  Shared().Cycle2Start = 480'001;
  ArmAlerts();
  EXPECT_FALSE(Shared().AlertArmed.load());
  EXPECT_TRUE(ReadBanner().text.empty());

  AdvanceFakeClock(1);
  ArmAlerts();
  EXPECT_TRUE(Shared().AlertArmed.load());
  const StatusBanner banner = ReadBanner();
  EXPECT_EQ(banner.text, u"ALERT EMAIL attivo: rete iniziale acquisita");
  EXPECT_FALSE(banner.isError);
  EXPECT_EQ(banner.until, 500'001 + 3500);

  // A cycle 2 that ended early leaves later cycles unarmed.
  ResetCoreStateForTest();
  Shared().CycleNumber = 3;
  Shared().Cycle2Start = 480'001;
  AdvanceFakeClock(60'000);
  ArmAlerts();
  EXPECT_FALSE(Shared().AlertArmed.load());
  UseRealClock();
}

TEST(WindowTitle, CarriesBuildAndSupportAddress) {
  EXPECT_EQ(WindowTitle(u"help@example.org"),
            u"Tarvolis - Build 678                     ---INVIARE UNO SCREENSHOT E IL LOG "
            u"GENERATO A:   help@example.org    per aiutarmi nello sviluppo, grazie!!!");
  for (const char16_t* none : {u"", u"   "})
    EXPECT_EQ(WindowTitle(none), u"Tarvolis - Build 678") << "no support address installed";
}

}  // namespace
}  // namespace tarvolis
