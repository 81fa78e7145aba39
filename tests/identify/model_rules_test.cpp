// Model, banner and late vendor rules: the text operations, and the slot rules driven through
// RegisterDevice or called on a fixture slot.
#include "identify/model_rules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host_product_rules_fixture.h"
#include "identify/model_banner_rules.h"
#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

// Checks the model and banner text functions on plain strings, then the slot rules on a registered
// device. RegisterWith builds the TDeviceInfo from host, vendor, model, banner and OS and hands it
// to Register, after which the tests read the slot's columns. Where a test supplies a port list or
// needs a rule's return value, it calls the rule directly on the slot with StatusMutex held.
// RegisterWith reuses one address, so independent cases are separated by Fresh.
struct TextCase {
  const char16_t* in;
  const char16_t* out;
};

TEST(AnnotateHttpServer, LastMatchingLabel) {
  // One label is appended even when two match: nginx Microsoft-IIS/10.0 contains both words and
  // gets only the later Microsoft label. The banner is trimmed but keeps its own spelling, and a
  // blank one becomes empty without a label.
  const TextCase cases[] = {
      {u"  nginx/1.18  ", u"nginx/1.18 [EngineX HTTP web server]"},
      {u"Virata", u"Virata [Hewlett Packard web server]"},
      {u"VIRATA-EmWeb/R6", u"VIRATA-EmWeb/R6"},  // VIRATA must be the whole banner
      {u"AirPort 7.8", u"AirPort 7.8(modello annunciato)"},
      {u"nginx Microsoft-IIS/10.0", u"nginx Microsoft-IIS/10.0 [Microsoft local web server]"},
      {u"SHIP 2.0", u"SHIP 2.0 [dispositivo Tapo/Kasa]"},
      {u"aghp", u"aghp [Firmware Telecom]"},
      {u"AGHP/2.1", u"AGHP/2.1"},  // AGHP must be the whole banner
      {u"   ", u""},
      {u"", u""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(U8(AnnotateHttpServer(c.in)), U8(c.out)) << U8(c.in);
}

// The second argument is the value known so far and comes back when no word matches: printer with
// 6 returns 6. A match replaces it, as with Ubuntu on Debian, where 6 becomes 19.
TEST(ModelWords, TypeOsAndCastName) {
  EXPECT_EQ(TypeFromModel(u"macbookpro16,1", 4), 38);
  EXPECT_EQ(TypeFromModel(u"MacBookPro Mac mini", 4), 37) << "Mac mini is tested first";
  EXPECT_EQ(TypeFromModel(u"TP-LINK HTTPD/1.0", 0), 50);
  EXPECT_EQ(TypeFromModel(u"Some camera", 30), 30);
  EXPECT_EQ(OsFromModel(u"Ubuntu on Debian", 6), 19) << "DEBIAN is tested first";
  EXPECT_EQ(OsFromModel(u" imac ", 0), 7);
  EXPECT_EQ(OsFromModel(u"printer", 6), 6);
}

TEST(OsFromModel, ArchLinuxOnlyAsAWordOfItsOwn) {
  // A letter touching ARCH rules it out (Monarch, aarch64); punctuation or the edge of the text
  // does not (x86_64-arch). ArchLinux is accepted as one word, but ArchLinuxARM is not, because
  // letters follow it. Refused rows must hand back the 6 passed in.
  const struct {
    const char16_t* model;
    int32_t os;
  } cases[] = {
      {u"Archer AX55", 6},         {u"TP-Link ARCHER C6 v3", 6}, {u"Monarch NAS", 6},
      {u"Search appliance", 6},    {u"aarch64 board", 6},        {u"ArchLinuxARM box", 6},
      {u"Arch", 20},               {u" arch linux ", 20},        {u"ArchLinux 2024.01", 20},
      {u"x86_64-arch", 20},        {u"Linux (Arch)", 20},
  };
  for (const auto& c : cases) EXPECT_EQ(OsFromModel(c.model, 6), c.os) << U8(c.model);
  EXPECT_EQ(TypeFromCastName(u"Android TV", 2), 25);
  EXPECT_EQ(TypeFromCastName(u"Google Nest Hub Max", 2), 63);
  EXPECT_EQ(TypeFromCastName(u"Google Home Mini", 2), 62);
  EXPECT_EQ(TypeFromCastName(u"Apache", 2), 2);
}

TEST(RenameTimeCapsule, OnlyOnZimaOsHosts) {
  // Both capsule entries collapse into one service name, and the second foo is dropped as a repeat
  // of Foo regardless of case. On nas-casa the list comes back untouched, repeat included.
  const Text list = u"Foo | TimeCapsule6,116 | time capsule | foo";
  EXPECT_EQ(U8(RenameTimeCapsule(list, u"zimaos-casa")),
            "Foo | Servizio virtuale ZimaOS compatibile Apple Time Machine");
  EXPECT_EQ(U8(RenameTimeCapsule(list, u"nas-casa")), U8(list));
}

TEST(FindSynologyModel, ModelWords) {
  // DSM 7.2 yields nothing because no digits follow the DS letters. Surrounding punctuation is
  // cut, yet a plus belongs to the model: rs3621xs+- becomes RS3621XS+.
  const TextCase cases[] = {
      {u"DiskStation DS920+", u"DS920+"},
      {u"DSM 7.2", u""},
      {u"ds218j. | x", u"DS218J"},
      {u"RackStation\\\\rs3621xs+-", u"RS3621XS+"},
      {u"(DVA3221):", u"DVA3221"},
      {u"", u""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(U8(FindSynologyModel(c.in)), U8(c.out)) << U8(c.in);

  // The last argument is the present description. A model found for a Synology vendor replaces it
  // whole, dropping the Linux part; without a model the blank text becomes NAS Synology and the
  // existing NAS stays. With QNAP the same DS218j changes nothing.
  EXPECT_EQ(U8(SynologyDescription(u"Synology Inc.", u"DS218j", u"", u"NAS Synology - Linux")),
            "NAS Synology DS218J");
  EXPECT_EQ(U8(SynologyDescription(u"Synology Inc.", u"", u"DSM 7.2", u"  ")), "NAS Synology");
  EXPECT_EQ(U8(SynologyDescription(u"Synology Inc.", u"", u"", u"NAS")), "NAS");
  EXPECT_EQ(U8(SynologyDescription(u"QNAP", u"DS218j", u"", u"NAS")), "NAS");
}

TEST(FindTpLinkExtenderModel, ModelWords) {
  const TextCase cases[] = {
      {u"RE650", u""},
      {u"Modello: tl-wpa8631p: ok", u"TL-WPA8631P"},
      {u"x|(tl-re300).", u"TL-RE300"},
      {u"TL-PA4010;TL-RE200", u"TL-PA4010"},
      {u"", u""},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(U8(FindTpLinkExtenderModel(c.in)), U8(c.out)) << U8(c.in);
}

class ModelRulesTest : public RegistrationTest {
 protected:
  static int32_t RegisterWith(const char16_t* host, const char16_t* vendor, const char16_t* model,
                              const char16_t* server = u"", int32_t os = 0) {
    TDeviceInfo info = Device(kPlainMac, host, vendor);
    info.model = model;
    info.httpServer = server;
    info.os = os;
    return Register(info);
  }
};

TEST_F(ModelRulesTest, ZimaOsTimeMachineIsAVirtualMachine) {
  const int32_t s = RegisterWith(u"ZimaOS-casa", u"", u"TimeCapsule6,116");
  ASSERT_GE(s, 0);
  const DeviceTable& d = Devices();
  EXPECT_EQ(d.DeviceType[s], 33);
  EXPECT_EQ(U8(d.DeviceDescription[s]), "Macchina virtuale");
  EXPECT_EQ(U8(d.DeviceDescriptionShown[s]), "Macchina virtuale");
  EXPECT_EQ(U8(d.DeviceProbeNames[s]), "Servizio virtuale ZimaOS compatibile Apple Time Machine");
}

// The server address is an installation setting read once per process: the check runs in a
// fresh child process that reads a settings file made for it.
TEST_F(ModelRulesTest, ZimaOsAtTheServerAddressIsNotVirtual) {
  // The threadsafe style runs the test program again for the child, which repeats this body up to
  // EXPECT_EXIT. The child therefore forms a file name from its own process id and writes that
  // file before run starts.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const test::ChildTempDir childFiles;
  const std::string conf =
      testing::TempDir() + "tv_model_rules_" + std::to_string(getpid()) + ".conf";
  std::ofstream(conf) << "ZimaServerAddress = 192.168.1.50\n";
  const auto run = [&conf] {
    // Must come before the registration: the setting is read once, so a later change would go
    // unnoticed.
    setenv("TARVOLIS_INSTALLATION", conf.c_str(), 1);
    const int32_t s = RegisterWith(u"ZimaOS-casa", u"", u"TimeCapsule6,116");
    // A failed expectation in the child would not reach the parent, so the exit code carries the
    // result: 1 when the slot is missing or marked virtual.
    if (s < 0 || Devices().DeviceType[s] == 33 ||
        Devices().DeviceDescription[s] == u"Macchina virtuale")
      std::exit(1);
    std::exit(0);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
  std::remove(conf.c_str());
}

TEST_F(ModelRulesTest, LateVendorRules) {
  struct Case {
    const char* name;
    const char16_t* host;
    const char16_t* vendor;
    int32_t os;
    int32_t type, osAssigned, osFinal;
    const char16_t* description;
  };
  // The BSH vendor keyword alone gives type 40; bosch-wm still ends at 42, while a dishwasher name
  // ends at 40. The Gigaset row shows an assigned OS of 3 outranking the probed 21 in the final
  // column.
  const Case cases[] = {
      {"Gigaset whatever the probe", u"telefono", u"Gigaset Communications GmbH", 21, 91, 3, 3,
       nullptr},
      {"BSH appliance", u"bosch-wm", u"BSH Hausgeraete GmbH", 0, 42, -1, -1,
       u"Dispositivo domestico di lavaggio"},
      {"BSH dishwasher by name", u"lavastoviglie-01", u"BSH Hausgeraete GmbH", 0, 40, -1, -1,
       u"Lavastoviglie"},
      // The maker's newer registry name: the same appliance rules, no Jiangsu Wi-Fi chip.
      {"BSH appliance, newer name", u"bosch-wm", u"BSH Electrical Appliances (Jiangsu) Co., Ltd.",
       0, 42, -1, -1, u"Dispositivo domestico di lavaggio"},
      {"BSH dishwasher by name, newer name", u"lavastoviglie-01",
       u"BSH Electrical Appliances (Jiangsu) Co., Ltd.", 0, 40, -1, -1, u"Lavastoviglie"},
      {"Realtek chip", u"pc-sala", u"Realtek Semiconductor", 0, 4, -1, -1, u"Desktop/Laptop PC"},
      {"Chongqing Fugui chip", u"pc-sala", u"CHONGQING FUGUI ELECTRONICS", 0, 38, -1, -1,
       u"Vecchio laptop HP/ASUS"},
      // The laptop label of the PC name stays; the chip's phrase is not repeated.
      {"Chongqing Fugui PC name", u"DESKTOP-X1", u"CHONGQING FUGUI ELECTRONICS", 0, 38, 9, 9,
       u"Vecchio laptop HP/ASUS - Computer portatile (vecchio modello)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    const int32_t s = RegisterWith(c.host, c.vendor, u"", u"", c.os);
    ASSERT_GE(s, 0);
    const DeviceTable& d = Devices();
    EXPECT_EQ(d.DeviceType[s], c.type);
    if (c.osAssigned >= 0) {
      EXPECT_EQ(d.DeviceOsAssigned[s], c.osAssigned);
      EXPECT_EQ(d.DeviceOsFinal[s], c.osFinal);
    }
    if (c.description) {
      EXPECT_EQ(U8(d.DeviceDescription[s]), U8(c.description));
      EXPECT_EQ(U8(d.DeviceDescriptionShown[s]), U8(c.description));
    }
  }
}

TEST_F(ModelRulesTest, SynologyModelReplacesTheDescription) {
  const int32_t s = RegisterWith(u"nas", u"Synology Incorporated", u"DiskStation DS920+");
  ASSERT_GE(s, 0);
  EXPECT_EQ(Devices().DeviceType[s], 35);
  EXPECT_EQ(U8(Devices().DeviceDescription[s]), "NAS Synology DS920+");
  EXPECT_EQ(U8(Devices().DeviceDescriptionShown[s]), "NAS Synology DS920+");
}

TEST_F(ModelRulesTest, HttpBannerRules) {
  struct Case {
    const char16_t* server;
    int32_t type, osAssigned, osScan;
  };
  // The assigned and scan columns move separately: Linux and IIS banners fill both, while AGHP
  // assigns 6 but leaves the scan at 0. Android in a Linux banner keeps the Linux OS away, so both
  // stay 0, and Google Cast sets only a type.
  const Case cases[] = {
      {u"Linux/3.10 UPnP/1.0", 0, 6, 6},
      {u"Linux Android UPnP/1.0", 0, 0, 0},
      {u"Microsoft-IIS/10.0", 0, 9, 9},
      {u"AGHP", 20, 6, 0},
      {u"Google Cast", 25, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.server));
    Fresh();
    const int32_t s = RegisterWith(u"box", u"", u"", c.server);
    ASSERT_GE(s, 0);
    const DeviceTable& d = Devices();
    EXPECT_EQ(d.DeviceType[s], c.type);
    EXPECT_EQ(d.DeviceOsAssigned[s], c.osAssigned);
    EXPECT_EQ(d.DeviceOsScan[s], c.osScan);
  }
  Fresh();
  const int32_t s = RegisterWith(u"casa", u"", u"", u"AGHP");
  ASSERT_GE(s, 0);
  EXPECT_NE(U8(Devices().DeviceDescription[s]).find("Modem TIM"), std::string::npos);
}

TEST_F(ModelRulesTest, OldCameraNeedsRtspOrADlinkWord) {
  int32_t s = RegisterWith(u"Checking Language", u"", u"");
  ASSERT_GE(s, 0);
  EXPECT_EQ(Devices().DeviceType[s], 0) << "no port 554 and no D-Link word: nothing";

  {
    ScopedLock lock(Mutexes().StatusMutex);
    // The registration above passed no port list, so the rule is called on the stored slot; 554 in
    // the list is what the first attempt lacked.
    ApplyOldDlinkCamRule(s, u"80, 554");
  }
  const DeviceTable& d = Devices();
  EXPECT_EQ(d.DeviceType[s], 30);
  EXPECT_EQ(U8(d.DeviceDescriptionShown[s]), "Vecchio dispositivo Linux (possibile IP-CAM)");
  EXPECT_EQ(d.DeviceOsAssigned[s], 6);
  EXPECT_EQ(d.DeviceOsFinal[s], 6);

  // The slot already has type 30 from the port rule; an emptied table is needed to show that the
  // D-Link vendor is enough without a port.
  Fresh();
  s = RegisterWith(u"Checking Language", u"D-Link International", u"");
  ASSERT_GE(s, 0);
  EXPECT_EQ(Devices().DeviceType[s], 30);
  EXPECT_EQ(U8(Devices().DeviceDescription[s]),
            "possibile repeater/ipcam - Vecchio dispositivo Linux (possibile IP-CAM)")
      << "the rule description is the base text when there is no description";
}

TEST_F(ModelRulesTest, TpLinkExtender) {
  int32_t s = RegisterWith(u"casa", u"", u"TL-WPA8631P: v2");
  ASSERT_GE(s, 0);
  const DeviceTable& d = Devices();
  EXPECT_EQ(d.DeviceType[s], 50);
  EXPECT_EQ(d.DeviceOsAssigned[s], 6);
  EXPECT_EQ(U8(d.DeviceDescription[s]), "Range extender Powerline TP-Link TL-WPA8631P");

  Fresh();
  s = RegisterWith(u"tl-re300", u"", u"");
  ASSERT_GE(s, 0);
  EXPECT_EQ(U8(Devices().DeviceDescription[s]), "Range extender TP-Link TL-RE300");

  // Held to the end of the test, so only direct rule calls may follow; Register would lock the
  // same mutex again.
  ScopedLock lock(Mutexes().StatusMutex);
  // Returns 1 for a recognised model even though its phrase is already on the slot. It returns 0
  // for an index outside the table and, once the name is RE650, for a text without a TL- code.
  EXPECT_EQ(ApplyTpLinkExtenderRule(s), 1);
  EXPECT_EQ(ApplyTpLinkExtenderRule(-1), 0);
  EXPECT_EQ(ApplyTpLinkExtenderRule(MaxDevices), 0);
  Devices().DeviceHostNames[s] = u"RE650";
  EXPECT_EQ(ApplyTpLinkExtenderRule(s), 0);
}

}  // namespace
}  // namespace tarvolis
