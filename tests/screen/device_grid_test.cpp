// Card geometry of both layouts, card colours, card texts, the display identity and its
// write-back, and the test fixture loader.
#include "screen/device_grid.h"

#include <gtest/gtest.h>

#include <utility>

#include "app/test_fixture.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

TEST(GridGeometry, CardOriginsOfBothLayouts) {
  struct Case {
    bool large;
    int32_t slot;
    double x, y;
  };
  const Case cases[] = {
      {false, 0, 2, 0},     {false, 9, 2, 603},     {false, 10, 340, 0},
      {false, 39, 1016, 603}, {true, 13, 2, 871},   {true, 14, 318, 0},
      {true, 83, 1582, 871},
  };
  for (const Case& c : cases) {
    const CardOrigin o = CardOriginOf(c.slot, GridLayoutFor(c.large));
    EXPECT_DOUBLE_EQ(o.x, c.x) << c.large << " slot " << c.slot;
    EXPECT_DOUBLE_EQ(o.y, c.y) << c.large << " slot " << c.slot;
  }
  EXPECT_EQ(kNormalGrid.slotsShown, 40);
  EXPECT_EQ(kLargeGrid.slotsShown, MaxDevices);
  EXPECT_NEAR(kNormalGrid.macCentre, 194.88, 1e-9);
  EXPECT_NEAR(kLargeGrid.macCentre, 182.12, 1e-9);
}

TEST(GridGeometry, HoverBoundsInclusiveAndGapsHoverNothing) {
  const CardOrigin card{340, 67};  // normal slot 11
  struct Case {
    int32_t x, y;
    bool on;
  };
  const Case cases[] = {
      {340, 69, true},  {676, 133, true},  // corners inside
      {339, 100, false}, {677, 100, false},  // the gaps beside it
      {400, 68, false}, {400, 134, false},   // the rows above and below
  };
  for (const Case& c : cases) EXPECT_EQ(PointerOnCard(card, 336, c.x, c.y), c.on) << c.x << "," << c.y;
}

TEST(CardColour, LastMatchingRowWins) {
  struct Case {
    const char* what;
    CardColourFacts facts;
    Rgb normal;
    Rgb hovered;
  };
  const Case cases[] = {
      {"not seen", {true, 0, 0, false, false}, {24, 24, 24}, {44, 44, 44}},
      {"answered", {true, 1, 1, false, false}, {100, 100, 100}, {130, 130, 130}},
      {"gateway", {true, 2, 1, false, false}, {60, 145, 60}, {75, 165, 75}},
      {"this computer", {true, 4, 1, false, false}, {70, 70, 140}, {95, 95, 170}},
      {"unconfirmed", {true, 5, 0, false, false}, {120, 95, 35}, {150, 122, 55}},
      {"answered, pending", {true, 1, 0, false, false}, {78, 78, 78}, {105, 105, 105}},
      {"marked gateway", {true, 2, 1, true, false}, {145, 55, 175}, {172, 82, 202}},
      {"marked and observed", {true, 1, 0, true, true}, {155, 45, 45}, {180, 60, 60}},
      {"empty slot", {false, 0, 0, false, false}, {14, 14, 14}, {14, 14, 14}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CardColour(c.facts, false), c.normal) << c.what;
    EXPECT_EQ(CardColour(c.facts, true), c.hovered) << c.what;
  }
}

TEST(CardTexts, HostNamesThatAreAddressesCountAsNone) {
  EXPECT_EQ(CardHost(u"192.168.1.9", u"192.168.1.9"), u"");
  EXPECT_EQ(CardHost(u"10.0.0.1", u"192.168.1.9"), u"");
  EXPECT_EQ(CardHost(u"", u"192.168.1.9"), u"");
  EXPECT_EQ(CardHost(u"tv.local", u"192.168.1.9"), u"tv.local");

  EXPECT_EQ(CardHostText(u"tv.local | tv.local.fritz.box", u"", u"", false, u".fritz.box"), u"tv | tv");
  // The gateway's own card keeps its names.
  EXPECT_EQ(CardHostText(u"fritz.box", u"", u"", true, u"fritz.box"), u"fritz.box");
  EXPECT_EQ(CardHostText(u"", u"", u"", false, u""), u"no host");
}

TEST(CardTexts, PendingDotsFollowThePhase) {
  const char16_t* expected[] = {u".", u". .", u". . .", u"", u".", u". .", u". . .", u""};
  for (int32_t phase = 0; phase < 8; ++phase) EXPECT_EQ(PendingDots(phase), expected[phase]) << phase;
}

TEST(CardTexts, ServiceLineDropsPortItemsAndAddsServers) {
  EXPECT_EQ(ServiceLineText(u"PORTE TCP: 80, 443 | Chromecast", u"", u"", u""), u"Chromecast");
  EXPECT_EQ(ServiceLineText(u"", u"", u"udhcp 1.36", u""), u"udhcp 1.36");
  EXPECT_EQ(ServiceLineText(u"SSH: dropbear", u"", u"", u"lighttpd"), u"SSH: dropbear | lighttpd");
  EXPECT_EQ(ServiceLineText(u"", u"", u"", u" nginx/1.18 "), u"nginx/1.18 [EngineX HTTP web server]");
  EXPECT_EQ(ServiceLineText(u"", u"", u"", u""), u"");
}

TEST(DisplayIdentity, OsGuessFromCardTexts) {
  struct Case {
    const char* what;
    const char16_t* host;
    const char16_t* vendor;
    const char16_t* description;
    int32_t assigned, scan;
    int32_t wantAssigned, wantScan, wantFinal;
  };
  const Case cases[] = {
      {"iPhone host", u"iPhone-di-Anna", u"Apple", u"", 0, 0, 5, 0, 5},
      {"MacBook host", u"MacBook-Pro", u"Apple", u"", 0, 0, 7, 0, 7},
      {"Chromebook host", u"chromebook-3", u"", u"", 0, 0, 4, 0, 4},
      {"Fire TV host of Amazon", u"FireTV-Sala", u"Amazon Technologies Inc.", u"", 0, 0, 13, 0, 13},
      // Fire OS on a device that is not Amazon's becomes Android in both codes.
      {"android host", u"android-5f2a", u"Sconosciuto", u"", 0, 0, 1, 0, 1},
      {"Fire OS, not Amazon", u"box", u"Sconosciuto", u"", 13, 6, 2, 2, 2},
      {"Fire TV host, not Amazon", u"FireTV", u"Sconosciuto", u"", 0, 0, 0, 0, 0},
      {"smartphone description", u"", u"", u"Smartphone Samsung", 0, 0, 1, 0, 1},
      {"nothing learnt keeps the codes", u"printer", u"", u"", 0, 21, 0, 21, 21},
  };
  for (const Case& c : cases) {
    IdentityInputs in;
    in.cardHost = c.host;
    in.cardHostText = c.host;
    in.hostNames = c.host;
    in.vendor = c.vendor;
    in.description = c.description;
    in.osAssigned = c.assigned;
    in.osScan = c.scan;
    const IdentityResult r = ComputeDisplayIdentity(in);
    EXPECT_EQ(r.osAssigned, c.wantAssigned) << c.what;
    EXPECT_EQ(r.osScan, c.wantScan) << c.what;
    EXPECT_EQ(r.osFinal, c.wantFinal) << c.what;
  }
}

TEST(DisplayIdentity, IdentifiedName) {
  IdentityInputs in;
  in.model = u"Android TV box";
  EXPECT_EQ(ComputeDisplayIdentity(in).identifiedName, u"Smartphone");
  in.description = u"Smart TV Sony";  // longer than 3 characters: no extra word
  EXPECT_EQ(ComputeDisplayIdentity(in).identifiedName, u"Smart TV Sony");
  in.dhcpClass = u"android-dhcp-13";
  EXPECT_NE(ComputeDisplayIdentity(in).identifiedName.find(u"Android 13"), Text::npos);

  // Product names from the model tables join the description.
  IdentityInputs apple;
  apple.description = u"Portatile Apple";
  apple.model = u"Mac14,2";
  EXPECT_EQ(ComputeDisplayIdentity(apple).identifiedName, u"Portatile Apple - MacBook Air 13-inch M2 (2022)");
  IdentityInputs google;
  google.httpServer = u"Google Nest Hub";
  EXPECT_EQ(ComputeDisplayIdentity(google).identifiedName, u"Google Nest HUB");
}

class DisplayIdentityWriteBack : public testing::Test {
 protected:
  void SetUp() override {
    ResetCoreStateForTest();
    DeviceTable& t = Devices();
    ScopedLock lock(Mutexes().StatusMutex);
    t.DeviceIp[0] = u"192.168.1.5";
    t.DeviceMac[0] = u"AA:BB:CC:00:00:05";
    t.DeviceHostNames[0] = u"iPhone-di-Anna";
    t.DeviceState[0] = kDeviceAnswered;
    t.DeviceCount = 1;
  }
  FrameCopy copy;
};

TEST_F(DisplayIdentityWriteBack, WritesOntoUnchangedSlot) {
  TakeFrameCopy(copy);
  RefreshDisplayIdentity(0, copy, u"iPhone-di-Anna", u"iPhone-di-Anna");
  EXPECT_EQ(copy.slots[0].osFinal, 5);
  ScopedLock lock(Mutexes().StatusMutex);
  EXPECT_EQ(Devices().DeviceOsAssigned[0], 5);
  EXPECT_EQ(Devices().DeviceOsFinal[0], 5);
}

TEST_F(DisplayIdentityWriteBack, LeavesSlotAWorkerChangedSinceTheCopy) {
  TakeFrameCopy(copy);
  {
    // A worker learns a Debian system for the slot between the copy and the write-back.
    ScopedLock lock(Mutexes().StatusMutex);
    Devices().DeviceHostNames[0] = u"iPhone-di-Anna | debian-box";
    Devices().DeviceOsAssigned[0] = 19;
    Devices().DeviceOsFinal[0] = 19;
  }
  RefreshDisplayIdentity(0, copy, u"iPhone-di-Anna", u"iPhone-di-Anna");
  EXPECT_EQ(copy.slots[0].osFinal, 5);  // this frame still draws what it worked out
  ScopedLock lock(Mutexes().StatusMutex);
  EXPECT_EQ(Devices().DeviceOsAssigned[0], 19);
  EXPECT_EQ(Devices().DeviceOsFinal[0], 19);
}

TEST_F(DisplayIdentityWriteBack, FrameCopyEmptiesSlotsNoLongerOccupied) {
  TakeFrameCopy(copy);
  EXPECT_EQ(copy.slots[0].ip, u"192.168.1.5");
  ResetCoreStateForTest();
  TakeFrameCopy(copy);
  EXPECT_EQ(copy.count, 0);
  EXPECT_TRUE(copy.slots[0].ip.empty());
  EXPECT_EQ(copy.slots[0].state, 0);
}

// The card texts and the identity are kept per slot between frames: every text they come from,
// changed in the table between two frames, must reach them, and a frame with no change must
// keep the slot's version.
TEST_F(DisplayIdentityWriteBack, CardTextsFollowEveryTableChange) {
  const auto identified = [](FrameCopy& c) {
    const CardTexts& texts = CardTextsOf(0, c);
    RefreshDisplayIdentity(0, c, texts.cardHost, texts.cardHostText);
  };
  struct Change {
    const char* what;
    void (*apply)(DeviceTable&);
    Text (*seen)(const FrameCopy&);
    Text expected;
  };
  const Change changes[] = {
      {"host names", [](DeviceTable& t) { t.DeviceHostNames[0] = u"Sala-TV"; },
       [](const FrameCopy& c) { return CardTextsOf(0, c).hostLine; }, u"Sala-TV"},
      {"probe names", [](DeviceTable& t) { t.DeviceProbeNames[0] = u"Chromecast built-in"; },
       [](const FrameCopy& c) { return CardTextsOf(0, c).serviceLine; }, u"Chromecast built-in"},
      {"http server", [](DeviceTable& t) { t.DeviceHttpServer[0] = u"Google Nest Hub"; },
       [](const FrameCopy& c) { return c.slots[0].identifiedName; }, u"Google Nest HUB"},
      {"model", [](DeviceTable& t) {
         t.DeviceHttpServer[0].clear();
         t.DeviceDescriptionShown[0] = u"Portatile Apple";
         t.DeviceModel[0] = u"Mac14,2";
       },
       [](const FrameCopy& c) { return c.slots[0].identifiedName; },
       u"Portatile Apple - MacBook Air 13-inch M2 (2022)"},
      {"vendor without host", [](DeviceTable& t) {
         t.DeviceHostNames[0].clear();
         t.DeviceVendor[0] = u"Apple, Inc.";
       },
       [](const FrameCopy& c) { return Text(CardTextsOf(0, c).cardHost); }, u""},
  };
  for (const Change& change : changes) {
    // Two frames at rest: the version settles and the cached texts are used.
    for (int frame = 0; frame < 2; ++frame) {
      TakeFrameCopy(copy);
      identified(copy);
    }
    const uint64_t before = copy.textVersion[0];
    TakeFrameCopy(copy);
    EXPECT_EQ(copy.textVersion[0], before) << change.what << ": a frame without a change";
    {
      ScopedLock lock(Mutexes().StatusMutex);
      change.apply(Devices());
    }
    TakeFrameCopy(copy);
    EXPECT_NE(copy.textVersion[0], before) << change.what;
    EXPECT_NE(copy.textVersion[0], 0u) << change.what;
    identified(copy);
    EXPECT_EQ(change.seen(copy), change.expected) << change.what;
  }
}

TEST(FrameCopy, UserIconAndNameApplyOverTheTable) {
  ResetCoreStateForTest();
  ResetUserListsForTest();
  const test::TempFolder dir;
  SetAppPaths(dir.path());
  {
    DeviceTable& t = Devices();
    ScopedLock lock(Mutexes().StatusMutex);
    const char16_t* macs[] = {u"AC:DE:48:00:00:01", u"AC:DE:48:00:00:02", u"AC:DE:48:00:00:03"};
    for (int i = 0; i < 3; ++i) {
      t.DeviceIp[i] = u"192.168.1.1" + Text(1, static_cast<char16_t>(u'0' + i));
      t.DeviceMac[i] = macs[i];
      t.DeviceType[i] = 10;
    }
    t.DeviceProbeNames[2] = u"SSH-2.0-OpenSSH_9.6 Ubuntu-3";
    t.DeviceCount = 3;
  }
  SetIconOverride(u"AC:DE:48:00:00:01", u"", 42);
  SetIconOverride(u"AC:DE:48:00:00:03", u"", 42);
  SetDeviceName(u"AC:DE:48:00:00:01", u"", u"Tv sala");
  FrameCopy copy;
  TakeFrameCopy(copy);
  EXPECT_EQ(copy.icon[0], 42);
  EXPECT_EQ(copy.icon[1], 10);
  EXPECT_EQ(copy.icon[2], 42);  // the override wins over the Ubuntu type
  EXPECT_EQ(copy.customName[0], u"Tv sala");
  EXPECT_EQ(copy.customName[1], u"");
  {
    ScopedLock lock(Mutexes().StatusMutex);
    EXPECT_EQ(Devices().DeviceCustomName[0], u"Tv sala");
    EXPECT_EQ(Devices().DeviceType[2], 4);
    // The first two devices change slots: the next copy into the same frame copy follows them.
    std::swap(Devices().DeviceMac[0], Devices().DeviceMac[1]);
  }
  TakeFrameCopy(copy);
  EXPECT_EQ(copy.icon[0], 10);
  EXPECT_EQ(copy.icon[1], 42);
  EXPECT_EQ(copy.customName[0], u"");
  EXPECT_EQ(copy.customName[1], u"Tv sala");
  ResetUserListsForTest();
}

TEST(TestFixture, FillsTableAndFlags) {
  ResetCoreStateForTest();
  const char* text =
      "# two devices, then plain ones up to 41\n"
      "scan_running=1\n"
      "stalled=192.168.1.7\n"
      "device\n"
      "ip=192.168.1.1\n"
      "host=modem \xc3\xa8\r\n"
      "state=2\n"
      "trusted=1\n"
      "device\n"
      "ip=192.168.1.7\n"
      "answered=0\n"
      "filler=41\n";
  std::string error;
  ASSERT_TRUE(LoadTestFixture(text, &error)) << error;
  const DeviceTable& t = Devices();
  ScopedLock lock(Mutexes().StatusMutex);
  EXPECT_EQ(t.DeviceCount.load(), 41);
  EXPECT_EQ(t.DeviceHostNames[0], u"modem \u00e8");
  EXPECT_EQ(t.DeviceState[0], 2);
  EXPECT_EQ(t.DeviceTrusted[0], 1);
  EXPECT_EQ(t.DeviceIp[1], u"192.168.1.7");
  EXPECT_EQ(t.DeviceState[40], kDeviceAnswered);
  EXPECT_FALSE(t.DeviceIp[40].empty());
  EXPECT_TRUE(Shared().ScanRunning.load());
  EXPECT_EQ(Shared().StalledIps, u"|192.168.1.7|");
}

TEST(TestFixture, RefusesWhatItCannotRead) {
  const char* bad[] = {"ip=1.2.3.4\n", "device\nstate=two\n", "device\ncolour=red\n", "filler=85\n",
                       "device\nno equals sign\n"};
  for (const char* text : bad) {
    ResetCoreStateForTest();
    std::string error;
    EXPECT_FALSE(LoadTestFixture(text, &error)) << text;
    EXPECT_NE(error.find("fixture line"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace tarvolis
