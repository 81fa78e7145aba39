// Host-name and product rules, driven through RegisterDevice on a fresh device table.
#include "identify/host_product_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text_keys.h"
#include "host_product_rules_fixture.h"
#include "identify/phrases.h"
#include "identify/port_rules.h"

namespace tarvolis {
namespace {

// Registers made-up devices on an emptied table and compares the columns the host-name rules leave
// in their slot. A HostCase row holds the probe input and the expected result; Check turns it into
// a TDeviceInfo, passes it through Register and reads the slot back. Tests that need a second
// registration, the trust file or the rule description drive Register themselves, and one calls
// ApplyHostProductRules directly. The table and the caches outlive a registration, so rows that
// reuse an address need Fresh between them.
struct HostCase {
  const char* name;
  const char16_t* mac;
  const char16_t* host;
  const char16_t* vendor;
  int32_t os;             // probed
  const char16_t* model;  // probed
  int32_t type;
  int32_t osAssigned;          // -1: not checked
  const char16_t* has;         // contained in DeviceDescription (null: not checked)
  const char16_t* lacks;       // not contained in it (null: not checked)
};

class HostProductRulesTest : public RegistrationTest {
 protected:
  // The fatal ASSERT_GE leaves only Check, not the calling test, so a row that was not stored is
  // reported and the loop goes on with the next one.
  void Check(const HostCase& c) {
    SCOPED_TRACE(c.name);
    // Rows share kPlainMac, and Register finds the slot by address. Without the reset a row could
    // meet the type and phrases its predecessor left there.
    Fresh();
    TDeviceInfo info = Device(c.mac, c.host, c.vendor);
    info.os = c.os;
    info.model = c.model;
    const int32_t s = Register(info);
    ASSERT_GE(s, 0);
    const DeviceTable& d = Devices();
    EXPECT_EQ(d.DeviceType[s], c.type);
    if (c.osAssigned >= 0) {
      EXPECT_EQ(d.DeviceOsAssigned[s], c.osAssigned);
    }
    const std::string desc = U8(d.DeviceDescription[s]);
    if (c.has) {
      EXPECT_NE(desc.find(U8(c.has)), std::string::npos) << desc;
    }
    // A found phrase alone would miss a second rule that fired too: washer-dishwasher must show
    // Lavastoviglie and must not show Lavatrice, although the name holds both appliance words.
    if (c.lacks) {
      EXPECT_EQ(desc.find(U8(c.lacks)), std::string::npos) << desc;
    }
  }
};

TEST_F(HostProductRulesTest, HostKeywords) {
  // Two rows use the prefix 28:F3:66, which by itself gives type 30, to test a host word on a
  // typed device. The colour word adds its phrase but leaves 30, and CHROME adds no Chromebook
  // because 30 is not below 21. Likewise casa-gateway ends at 56, while modem-gateway keeps the
  // router type 20 beside its Gateway phrase.
  const HostCase cases[] = {
      {"washer and dishwasher", kPlainMac, u"washer-dishwasher", u"", 0, u"", 40, -1,
       u"Lavastoviglie", u"Lavatrice"},
      {"washer", kPlainMac, u"smart-washer", u"", 0, u"", 42, -1, u"Lavatrice smart", nullptr},
      {"first of a chain", kPlainMac, u"slzb-06-eth", u"", 0, u"", 68, 6,
       u"HUB Zigbee SLZB-06 ETH/WIFI", u"Probabile HUB"},
      {"second of a chain", kPlainMac, u"slzb-07", u"", 0, u"", 68, 6,
       u"Probabile HUB ETH/WIFI Zigbee", nullptr},
      {"switchbot hub", kPlainMac, u"switchbot-hubmini", u"", 0, u"", 86, -1, u"HUB Zigbee",
       u"Automatismo"},
      {"colour word on an untyped device", kPlainMac, u"color-strip", u"", 0, u"", 80, -1,
       u"Possibile dispositivo illuminazione", nullptr},
      {"colour word keeps a type", u"28:F3:66:01:02:03", u"color-cam", u"", 0, u"", 30, -1,
       u"Possibile dispositivo illuminazione", nullptr},
      {"Fire TV of an Amazon vendor", kPlainMac, u"AFTMM-TV", u"Amazon Technologies Inc.", 0, u"",
       41, 13, u"FireTv Amazon", u"Televisore"},
      {"a da Amazonia maker is not Amazon", kPlainMac, u"AFTMM-TV",
       u"Digiboard Eletronica da Amazonia Ltda", 0, u"", 28, -1, u"Televisore smart",
       u"FireTv Amazon"},
      {"TV elsewhere", kPlainMac, u"tv-sala", u"", 0, u"", 28, -1, u"Televisore smart", nullptr},
      // The Apple TV row comes after the TV word and overwrites its type.
      {"Apple TV", kPlainMac, u"Apple TV del salotto", u"", 0, u"", 84, 5, u"Box Apple TV", nullptr},
      {"Chromecast whatever the vendor", kPlainMac, u"Chromecast-Ultra", u"Some Maker", 0, u"", 25,
       -1, u"Google Chromecast", nullptr},
      {"CHROME only below 21", u"28:F3:66:01:02:03", u"chrome-cam", u"", 0, u"", 30, -1, nullptr,
       u"Chromebook"},
      {"gateway keeps a router type", kPlainMac, u"modem-gateway", u"", 0, u"", 20, 6, u"Gateway",
       u"iPhone"},
      {"gateway", kPlainMac, u"casa-gateway", u"", 0, u"", 56, -1, u"Gateway", nullptr},
      {"battery circuit", kPlainMac, u"JKBMS-01", u"", 0, u"", 9, 25,
       u"Circuito controllo batteria", u"possibile"},
      {"ASUS tablet", kPlainMac, u"android-1234", u"ASUSTek COMPUTER INC.", 0, u"", 89, 1,
       u"Probabile tablet - ASUS", nullptr},
      {"Xiaomi code", kPlainMac, u"M2006C3LG", u"", 0, u"", 22, 1, u"Smartphone Xiaomi Redmi 9A",
       nullptr},
  };
  for (const HostCase& c : cases) Check(c);
}

// Netis, registered as a Shenzhen company once, keeps the Shenzhen tablet pair under its new name.
TEST_F(HostProductRulesTest, VendorAndHostPairs) {
  // The vendor text alone already gives a Netis device type 3. The word android in the name
  // changes that to 29, and netis-box, without it, must stay at 3 with no tablet phrase.
  const HostCase cases[] = {
      {"Shenzhen maker", kPlainMac, u"android-5f3c2a", u"SHENZHEN NETIS TECHNOLOGY CO.,LTD", 0, u"",
       29, -1, u"Probabile tablet/smartphone cinese", nullptr},
      {"Netis renamed", kPlainMac, u"android-5f3c2a", u"Netis Technology Co., Ltd.", 0, u"", 29, -1,
       u"Probabile tablet/smartphone cinese", nullptr},
      {"pair needs the host word", kPlainMac, u"netis-box", u"Netis Technology Co., Ltd.", 0, u"",
       3, -1, nullptr, u"tablet"},
      {"Xiaomi camera", kPlainMac, u"xiaomi-camera-01", u"Xiaomi Communications", 0, u"", 30, -1,
       u"IP-CAM Xiaomi", nullptr},
  };
  for (const HostCase& c : cases) Check(c);
}

// Trust is read back from the file, which collects keys over the three registrations, so each
// device needs its own address. The last two differ only in address and vendor: AFTMM is trusted
// with the Amazon vendor but not with another maker, while the Chromecast name does not need a
// Google vendor.
TEST_F(HostProductRulesTest, ChromecastAndFireTvNamesTrustTheDevice) {
  Register(Device(u"00:1A:2B:00:00:01", u"Chromecast-Ultra", u"Some Maker"));
  Register(Device(u"00:1A:2B:00:00:02", u"AFTMM", u"Amazon Technologies Inc."));
  Register(Device(u"00:1A:2B:00:00:03", u"AFTMM", u"Some Maker"));
  EXPECT_TRUE(Trusted("00:1A:2B:00:00:01"));
  EXPECT_TRUE(Trusted("00:1A:2B:00:00:02"));
  EXPECT_FALSE(Trusted("00:1A:2B:00:00:03"));
}

TEST_F(HostProductRulesTest, RedmiLabelGoesToTheRuleDescription) {
  const int32_t s = Register(Device(kPlainMac, u"Redmi-Note-8-Pro", u""));
  ASSERT_GE(s, 0);
  EXPECT_EQ(Devices().DeviceType[s], 22);
  EXPECT_EQ(Devices().DeviceOsAssigned[s], 1);
  EXPECT_EQ(U8(Devices().DeviceRuleDescription[s]), "Smartphone Redmi Note 8 Pro (2019)");
}

TEST_F(HostProductRulesTest, SamsungPhoneCodes) {
  // S21 followed by a hyphen matches and gives type 22, but the x behind A52 prevents a match and
  // leaves type and OS at 0. In a05s-a16- both codes match, and their years are joined behind one
  // Samsung label.
  const HostCase cases[] = {
      {"S21", kPlainMac, u"Galaxy-S21-di-Marco", u"", 0, u"", 22, 1, u"Samsung smartphone 2021",
       nullptr},
      {"A52 and a letter", kPlainMac, u"Galaxy-A52x", u"", 0, u"", 0, 0, nullptr, u"Samsung"},
      {"two codes, both phrases", kPlainMac, u"a05s-a16-", u"", 0, u"", 22, 1,
       u"Samsung smartphone 2023 - 2024", nullptr},
  };
  for (const HostCase& c : cases) Check(c);
}

TEST_F(HostProductRulesTest, BrandModelLists) {
  // The Sonoff codes are reached by host word or by vendor: basicr2 is recognised after sonoff-
  // and also with the Espressif vendor. Archer-AX55 without the TP-Link vendor gets nothing. For
  // C200C the expected text includes the last letter, so a shorter C200 matched first would fail
  // the row.
  const HostCase cases[] = {
      {"Sonoff host sets OS 3", kPlainMac, u"sonoff-basicr2", u"", 0, u"", 55, 3,
       u"Interruttore/Relè smart Sonoff BASICR2", nullptr},
      {"Espressif vendor", kPlainMac, u"ESP-basicr2", u"Espressif Inc.", 0, u"", 55, 3,
       u"Sonoff BASICR2", nullptr},
      {"Sonoff keyword row", kPlainMac, u"sonoff-swv", u"", 0, u"", 55, 3,
       u"Valvola irrigazione smart Sonoff SWV", nullptr},
      // The bridge row's OS 6 does not displace the 3 the Sonoff section assigned.
      {"Sonoff bridge", kPlainMac, u"sonoff-zbbridge-p", u"", 0, u"", 86, 3,
       u"HUB domotico Sonoff ZBBRIDGE-P", nullptr},
      {"Tapo model text: longer code first", kPlainMac, u"esterno",
       u"TP-LINK TECHNOLOGIES CO.,LTD.", 0, u"Tapo C200C", 87, -1, u"IP-CAM Tapo C200C", nullptr},
      // ARCH inside ARCHER is no Arch Linux (20): type 70, the TP-Link vendor's embedded OS 3.
      {"Archer", kPlainMac, u"Archer-AX55", u"TP-LINK TECHNOLOGIES CO.,LTD.", 0, u"", 70, 3,
       u"Router/Access point TP-Link Archer", nullptr},
      {"powerline", kPlainMac, u"tl-pa4010", u"TP-LINK", 0, u"", 50, 6,
       u"Adattatore Powerline TP-Link", nullptr},
      {"no brand list without the vendor", kPlainMac, u"Archer-AX55", u"", 0, u"", 0, 0, nullptr,
       u"TP-Link"},
  };
  for (const HostCase& c : cases) Check(c);
}

TEST_F(HostProductRulesTest, PcAndDistributionWords) {
  // The same PC name gives type 4 for an unknown maker and 36 for a board maker; distribution
  // names split the same way, as fedora-box and debian-server show. Where two distributions
  // appear, the later test overwrites the OS, so ubuntu-debian-nas ends at 19 and not at 21.
  const HostCase cases[] = {
      {"desktop name on an unknown maker", kPlainMac, u"DESKTOP-AB12CD", u"Unlisted Maker", 21, u"",
       4, 9, u"Desktop/Laptop PC", nullptr},
      {"desktop name on a board maker", kPlainMac, u"DESKTOP-AB12CD", u"ASRock Incorporation", 0,
       u"", 36, 9, u"PC fisso con scheda madre ASRock", u"Desktop/Laptop PC"},
      {"distribution on an untyped device", kPlainMac, u"fedora-box", u"", 0, u"", 4, 23,
       u"Desktop/Laptop PC", nullptr},
      {"distribution on a desktop board", kPlainMac, u"debian-server", u"GIGA-BYTE TECHNOLOGY", 0,
       u"", 36, 19, u"PC fisso", nullptr},
      {"ubuntu", kPlainMac, u"ubuntu-server", u"", 0, u"", 4, 21, u"Desktop/Laptop PC", nullptr},
      {"debian is tested after ubuntu", kPlainMac, u"ubuntu-debian-nas", u"", 0, u"", 4, 19,
       u"Desktop/Laptop PC", nullptr},
      {"tablet word", kPlainMac, u"lenovo-tab-m10", u"", 0, u"", 29, 1, u"Tablet", nullptr},
      {"Arch Linux word", kPlainMac, u"arch-box", u"", 0, u"", 4, 20, u"Desktop/Laptop PC", nullptr},
      {"Arch Linux glued", kPlainMac, u"ArchLinux", u"", 0, u"", 4, 20, u"Desktop/Laptop PC", nullptr},
      {"ARCH inside a word", kPlainMac, u"monarch-nas", u"", 0, u"", 0, 0, nullptr, u"Desktop"},
  };
  for (const HostCase& c : cases) Check(c);
}

// A PC name wins over a probed Linux: the final OS is Windows.
TEST_F(HostProductRulesTest, DesktopNameFinalOsIsWindows) {
  TDeviceInfo info = Device(kPlainMac, u"DESKTOP-AB12CD", u"");
  info.os = 21;
  const int32_t s = Register(info);
  ASSERT_GE(s, 0);
  EXPECT_EQ(Devices().DeviceOsFinal[s], 9);
  EXPECT_EQ(Devices().DeviceOsScan[s], 21);
}

TEST_F(HostProductRulesTest, FireOsCorrectedForOtherVendors) {
  // The value that replaces OS 13 depends on the name: a plain host falls to type 2 with OS 2,
  // while android-tv-salotto gets the television type 28 with OS 1.
  const struct {
    const char16_t* host;
    int32_t type, os;
  } cases[] = {
      {u"salotto", 2, 2},
      {u"android-tv-salotto", 28, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.host));
    Fresh();
    // The prefix says Fire TV, the probe says Fire OS, the vendor is not Amazon.
    TDeviceInfo info = Device(u"08:C2:24:01:02:03", c.host, u"Other Maker");
    info.os = 13;
    const int32_t s = Register(info);
    ASSERT_GE(s, 0);
    const DeviceTable& d = Devices();
    EXPECT_EQ(d.DeviceType[s], c.type);
    EXPECT_EQ(d.DeviceOsScan[s], c.os);
    EXPECT_NE(d.DeviceOsAssigned[s], 13);
    EXPECT_NE(d.DeviceOsFinal[s], 13);
  }
}

// The Apple port rule labelled the slot; a later modem name or operator banner withdraws every
// Apple phrase.
TEST_F(HostProductRulesTest, ModemNameAndOperatorBannerWithdrawTheApplePhrases) {
  const struct {
    const char16_t* host;
    const char16_t* server;
    const char16_t* has;
  } cases[] = {
      {u"modem-casa", u"", u"Modem/Router"},
      {u"casa", u"AGHP", u"Modem TIM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.host) + " " + U8(c.server));
    Fresh();
    TDeviceInfo info = Device(kPlainMac, u"casa", u"");
    int32_t s = Register(info);
    ASSERT_GE(s, 0);
    {
      // The slot is changed here outside a registration, so the test takes StatusMutex itself. The
      // inner scope ends before the second Register call, which locks the same mutex.
      ScopedLock lock(Mutexes().StatusMutex);
      ApplyApplePortRule(s, u"62078");
      // The port rule supplies only iPhone/iPad; the other two phrases are joined on by hand, so
      // the withdrawal is tested at the start, middle and end of the text.
      Devices().DeviceDescription[s] = JoinDescription(
          JoinDescription(Devices().DeviceDescription[s], u"smartphone Apple", u" - "),
          u"iPad tablet", u" - ");
    }
    // Confirms the starting text; otherwise the later check for missing phrases would also pass if
    // they had never been there.
    ASSERT_EQ(U8(Devices().DeviceDescription[s]), "iPhone/iPad - smartphone Apple - iPad tablet");
    // The address is unchanged and Fresh is not called, so this registration updates the labelled
    // slot. Each row changes one input, the name or the banner.
    info.HostName = c.host;
    info.httpServer = c.server;
    s = Register(info);
    const std::string desc = U8(Devices().DeviceDescription[s]);
    for (const char* apple : {"iPhone/iPad", "smartphone Apple", "iPad tablet"})
      EXPECT_EQ(desc.find(apple), std::string::npos) << desc;
    EXPECT_NE(desc.find(U8(c.has)), std::string::npos) << desc;
    EXPECT_EQ(Devices().DeviceType[s], 20);
  }
}

// A Fire TV label left from an earlier opinion goes when the vendor is not Amazon.
TEST_F(HostProductRulesTest, FireTvPhraseWithdrawnForOtherVendors) {
  const TDeviceInfo info = Device(kPlainMac, u"salotto", u"Other Maker");
  const int32_t s = Register(info);
  ASSERT_GE(s, 0);
  // Planted by hand as leftover text. The withdrawal must take the separator along with the
  // phrase, leaving no leading dash, and must reach the shown text as well.
  Devices().DeviceDescription[s] = u"FireTv Amazon - Lettore multimediale";
  Register(info);
  EXPECT_EQ(U8(Devices().DeviceDescription[s]), "Lettore multimediale");
  EXPECT_EQ(U8(Devices().DeviceDescriptionShown[s]), "Lettore multimediale");
}

TEST_F(HostProductRulesTest, ChromecastByProbeNames) {
  TDeviceInfo info = Device(kPlainMac, u"soggiorno", u"Google, Inc.");
  info.model = u"Linux armv7l";
  int32_t s = Register(info);
  ASSERT_GE(s, 0);
  EXPECT_EQ(Devices().DeviceType[s], 25);
  EXPECT_NE(U8(Devices().DeviceDescription[s]).find("Google Chromecast"), std::string::npos);

  // The address is the same as before: without the reset the slot could still hold type 25 from
  // the first half.
  Fresh();
  info.vendor = u"Other Maker";
  s = Register(info);
  ASSERT_GE(s, 0);
  EXPECT_NE(Devices().DeviceType[s], 25) << "the probe names alone do not make a Chromecast";
}

TEST_F(HostProductRulesTest, TuyaAndWifiWordsGoToTheRuleDescription) {
  const int32_t s = Register(Device(kPlainMac, u"wlan0-presa", u"Tuya Smart Inc."));
  ASSERT_GE(s, 0);
  const std::string rule = U8(Devices().DeviceRuleDescription[s]);
  EXPECT_NE(rule.find("[WIFI]"), std::string::npos) << rule;
  EXPECT_NE(rule.find("apparecchio domotica [Smart Life]"), std::string::npos) << rule;
  EXPECT_EQ(Devices().DeviceType[s], 58) << "the host word PRESA comes after the vendor type";
}

TEST_F(HostProductRulesTest, SlotOutsideTheTableIsLeftAlone) {
  int32_t os = 13, probed = 13;
  Text phrase;
  HostRuleOutput out{&os, &probed, &phrase, false};
  HostRuleInput in;
  // Both words match rules on a valid slot: in the cases above a DESKTOP- name assigns OS 9 and
  // S21 gives a Samsung phone. An unchanged 13 therefore shows that the slot number held them
  // back.
  in.hostWords = u"DESKTOP-1 S21-";
  // The two nearest invalid values: one below the first index and one past the last.
  for (int32_t slot : {-1, MaxDevices}) {
    in.slot = slot;
    ApplyHostProductRules(in, out);
  }
  EXPECT_EQ(os, 13);
  EXPECT_FALSE(out.pcWordsFound);
}

}  // namespace
}  // namespace tarvolis
