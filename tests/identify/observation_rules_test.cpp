// The first opinion of a registration: address prefixes, vendor keywords and the DHCP class.
#include "identify/observation_rules.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "host_product_rules_fixture.h"

namespace tarvolis {
namespace {

constexpr const char16_t* kRandomMac = u"DA:A1:19:22:33:44";  // locally administered

Observation Observe(const char16_t* key, const char16_t* vendor, int32_t os = 0,
                    const char16_t* vclass = u"") {
  TDeviceInfo info;
  info.mac = key;
  info.vendor = vendor;
  info.os = os;
  info.vclass = vclass;
  ScopedLock lock(Mutexes().StatusMutex);
  return ObserveDevice(info, key);
}

class ObservationTest : public RegistrationTest {};

TEST_F(ObservationTest, RegistrationAuthorityAndRandomisedAddress) {
  Observation o = Observe(kRandomMac, u"IEEE Registration Authority");
  EXPECT_EQ(U8(o.vendor), "Dispositvo cinese (Reserved MAC)");
  EXPECT_EQ(o.RuleType, 3) << "the reserved-address type wins over the randomised one";
  EXPECT_EQ(o.RuleOs, 14);
  EXPECT_FALSE(o.NoSpecificMatch);
  EXPECT_FALSE(o.OsUnset);

  o = Observe(kPlainMac, u"ieee registration authority");
  EXPECT_EQ(U8(o.vendor), "ieee registration authority") << "only the exact text is replaced";
  EXPECT_EQ(o.RuleType, 0);
  EXPECT_TRUE(o.NoSpecificMatch);
  EXPECT_TRUE(o.OsUnset);

  o = Observe(kRandomMac, u"", 9);
  EXPECT_EQ(o.RuleType, 12);
  EXPECT_EQ(o.RuleOs, 9) << "a probed OS is kept on a randomised address";

  o = Observe(kPlainMac, u"  BSH Hausgeraete GmbH");
  EXPECT_EQ(U8(o.vendor), "BSH HAUSGER");
  EXPECT_EQ(o.RuleType, 40) << "the keyword rules read the normalised vendor";
}

TEST_F(ObservationTest, PrefixRules) {
  const struct {
    const char16_t* key;
    const char16_t* vendor;
    const char16_t* phrase;
    int32_t type, os;
    bool noSpecific;
  } cases[] = {
      {u"F8:54:B8:01:02:03", u"Amazon Technologies Inc.", u"Amazon Alexa II ", 21, 13, false},
      // Without the vendor the prefix does nothing and the vendor rules decide.
      {u"F8:54:B8:01:02:03", u"Other Maker", u"", 0, 0, true},
      {u"f8:54:b8:01:02:03", u"Amazon", u"Dispositivo Alexa / Firestick ", 6, 0, false},
      {u"F8:54:B", u"Amazon", u"Dispositivo Alexa / Firestick ", 6, 0, false},  // too short
      // A phrase-only prefix leaves the fall-back guesses open.
      {u"9C:E0:63:01:02:03", u"Amazon",
       u"Probabile smartwatch Samsung Dispositivo Alexa / Firestick ", 6, 0, false},
      // "DC:4F:22" sets the OS only; the vendor fall-back still applies.
      {u"DC:4F:22:01:02:03", u"Tenda", u"Dispositivo domotico [eWelink] possibile repeater/ipcam ",
       7, 3, false},
      // A specific prefix closes the fall-back guesses.
      {u"28:F3:66:01:02:03", u"Tenda", u"IP-CAM sorveglianza ", 30, 6, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.key) + " " + U8(c.vendor));
    const Observation o = Observe(c.key, c.vendor);
    EXPECT_EQ(U8(o.RulePhrase), U8(c.phrase));
    EXPECT_EQ(o.RuleType, c.type);
    EXPECT_EQ(o.RuleOs, c.os);
    EXPECT_EQ(o.NoSpecificMatch, c.noSpecific);
  }
}

TEST_F(ObservationTest, VendorRulesInOrder) {
  const struct {
    const char16_t* key;
    const char16_t* vendor;
    int32_t os;
    const char16_t* phrase;
    int32_t type, ruleOs;
    bool laptop;
  } cases[] = {
      // Rule 9 sets OS 2, then the fall-back gives the Chromecast guess.
      {kPlainMac, u"Google, Inc.", 0, u"Dispositivo Google / Chromecast ", 6, 15, false},
      // "INTEL" but not "INTELLI": laptop evidence; the Google fall-back is not tried.
      {kPlainMac, u"Intel Corporate", 0, u"Laptop/NUC con scheda di rete Intel ", 57, 24, true},
      {kPlainMac, u"Intel Google", 0, u"Laptop/NUC con scheda di rete Intel ", 57, 2, true},
      {kPlainMac, u"Intellinet", 0, u"", 0, 0, false},
      // Intel after a type above 20: phrase and evidence only; the probed OS is kept.
      {u"90:0F:0C:01:02:03", u"Intel Corporate", 0,
       u"Chromebook (HP/Lenovo) Laptop/NUC con scheda di rete Intel ", 38, 4, true},
      {u"C4:95:00:01:02:03", u"Intel Corporate", 0,
       u"Amazon Alexa (OLD) Laptop/NUC con scheda di rete Intel ", 21, 1, true},
      // Microsoft replaces every phrase gathered before it (52:54:00 is also a randomised address).
      {u"52:54:00:01:02:03", u"Microsoft Corporation", 0, u"Computer Microsoft Surface ", 46, 14,
       false},
      // Netgear only while the type is at most 20.
      {u"FC:15:B4:01:02:03", u"NETGEAR", 0, u"Vecchio modulo WIFI HP ", 38, 0, false},
      {kPlainMac, u"Hewlett NETGEAR", 0, u"Dispositivo di rete HP possibile repeater ", 50, 0,
       false},
      // Both consoles: both phrases, the later type.
      {kPlainMac, u"Nintendo Sony Interactive Entertainment", 0,
       u"Console Nintendo Console PlayStation ", 75, 0, false},
      {kPlainMac, u"Shenzhen Yunji Intelligent", 0, u"possibile smartphone cinese Oukitel ", 22, 0,
       false},
      {kPlainMac, u"SHENZHEN CENTURY XINYANG YUNJI", 0, u"Probabile modulo WIFI USB ", 27, 0,
       false},
      {kPlainMac, u"Shenzhen Bilian", 0, u"dispositivo generico cinese ", 3, 0, false},
      {kPlainMac, u"China Mobile", 0, u"dispositivo generico cinese ", 3, 0, false},
      // The Chinese NUC guess only below the router type.
      {kPlainMac, u"China Dragon Technology", 0, u"possibile NUC chinese ", 51, 0, false},
      {kPlainMac, u"Zyxel China Dragon", 0, u"Modem/Router ", 20, 6, false},
      // A trailing blank is part of a keyword.
      {kPlainMac, u"HP", 0, u"", 0, 0, false},
      {kPlainMac, u"Hangzhou Huacheng Network Co.", 0, u"Probabile IP-CAM IMOU ", 30, 0, false},
      // Vivo blocks the Google OS rule; the probed OS stays otherwise.
      {kPlainMac, u"Vivo Mobile Google", 0, u"Smartphone VIVO ", 22, 1, false},
      {kPlainMac, u"Samsung Electronics", 7, u"Dispositivo Samsung ", 2, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.key) + " " + U8(c.vendor));
    const Observation o = Observe(c.key, c.vendor, c.os);
    EXPECT_EQ(U8(o.RulePhrase), U8(c.phrase));
    EXPECT_EQ(o.RuleType, c.type);
    EXPECT_EQ(o.RuleOs, c.ruleOs);
    EXPECT_EQ(o.LaptopHint, c.laptop);
  }
}

struct VendorCase {
  const char16_t* vendor;  // as the manufacturer table names it
  const char16_t* phrase;
  int32_t type;
  bool laptop;
};

template <std::size_t N>
void CheckVendors(const VendorCase (&cases)[N]) {
  for (const VendorCase& c : cases) {
    SCOPED_TRACE(U8(c.vendor));
    const Observation o = Observe(kPlainMac, c.vendor);
    EXPECT_EQ(U8(o.RulePhrase), U8(c.phrase));
    EXPECT_EQ(o.RuleType, c.type);
    EXPECT_EQ(o.LaptopHint, c.laptop);
  }
}

// Makers the registry names differently over the years: every name keeps the maker's rule.
TEST_F(ObservationTest, EveryRegistryNameOfAMakerMeetsItsRule) {
  const VendorCase cases[] = {
      {u"AVM Audiovisuelles Marketing und Computersysteme GmbH", u"Modem FritzBox ", 2, false},
      {u"AVM GmbH", u"Modem FritzBox ", 2, false},
      {u"FRITZ! Technology GmbH", u"Modem FritzBox ", 2, false},
      {u"AltoBeam (China) Inc.", u"dispositivo generico cinese ", 3, false},
      {u"AltoBeam Inc.", u"dispositivo generico cinese ", 3, false},
      {u"SHENZHEN NETIS TECHNOLOGY CO.,LTD", u"dispositivo generico cinese ", 3, false},
      {u"Netis Technology Co., Ltd.", u"dispositivo generico cinese ", 3, false},
      // Normalised first: no Jiangsu Wi-Fi chip and no laptop evidence for the appliance maker.
      {u"BSH Hausgeräte GmbH", u"Dispositivo domestico di pulizia/lavaggio ", 40, false},
      {u"BSH Electrical Appliances (Jiangsu) Co., Ltd.",
       u"Dispositivo domestico di pulizia/lavaggio ", 40, false},
      {u"SJIT Co., Ltd.", u"Possibile condizionatore ", 44, false},
      {u"SJIT", u"Possibile condizionatore ", 44, false},
  };
  CheckVendors(cases);
}

// A brand's keyword inside another company's name: that company stays out, the brand stays in.
TEST_F(ObservationTest, KeywordsKeepUnrelatedCompaniesOut) {
  const VendorCase cases[] = {
      {u"IntelPro Inc.", u"", 0, false},
      {u"Intel Corporate", u"Laptop/NUC con scheda di rete Intel ", 57, true},
      {u"KLG Smartec", u"", 0, false},
      {u"LG Electronics", u"Dispositivo LG ", 2, false},
      {u"GOCLOUD Networks(GAOKE Networks)", u"", 0, false},
      {u"Cloud Network Technology Singapore Pte. Ltd.", u"Wifi integrato, Laptop/NUC/console ", 57,
       true},
      // Makers of the Manaus free-trade zone, none of them Amazon.
      {u"Digiboard Eletronica da Amazonia Ltda", u"", 0, false},
      {u"Digitron da Amazonia S/A", u"", 0, false},
      {u"PALLADIUM ENERGY ELETRONICA DA AMAZONIA LTDA", u"", 0, false},
      {u"ORBISAT DA AMAZONIA IND E AEROL SA", u"", 0, false},
      {u"Amazon Technologies Inc.", u"Dispositivo Alexa / Firestick ", 6, false},
      {u"HP Tuners LLC", u"", 0, false},
      {u"HP Inc.", u"Dispositivo di rete HP ", 13, false},
  };
  CheckVendors(cases);

  // The Alexa prefix asks for an Amazon vendor too.
  const Observation o = Observe(u"F8:54:B8:01:02:03", u"Digiboard Eletronica da Amazonia Ltda");
  EXPECT_EQ(U8(o.RulePhrase), "");
}

TEST_F(ObservationTest, TrustedAtOnceByPrefixOrVendor) {
  Observe(u"F8:54:B8:01:02:03", u"Amazon Technologies Inc.");
  Observe(u"F8:54:B8:0A:0B:0C", u"Other Maker");
  Observe(u"24:0A:C4:01:02:03", u"Espressif Inc.");
  Observe(u"24:0A:C4:0A:0B:0C", u"Tenda");
  EXPECT_TRUE(Trusted("F8:54:B8:01:02:03"));
  EXPECT_FALSE(Trusted("F8:54:B8:0A:0B:0C")) << "the prefix needs an Amazon vendor";
  EXPECT_TRUE(Trusted("24:0A:C4:01:02:03"));
  EXPECT_FALSE(Trusted("24:0A:C4:0A:0B:0C"));

  // Listed before the insertion's trust scan: the new slot is marked trusted.
  const int32_t s = Register(Device(u"c4:8e:8f:01:02:03", u"stampante", u"Brother"));
  ASSERT_GE(s, 0);
  EXPECT_EQ(U8(Devices().DeviceRuleDescription[s]), "") << "prefixes compare case-sensitively";
  const int32_t t = Register(Device(u"C4:8E:8F:01:02:03", u"stampante", u"Brother"));
  ASSERT_GE(t, 0);
  EXPECT_EQ(Devices().DeviceType[t], 34);
  EXPECT_EQ(Devices().DeviceTrusted[t], 1);
}

TEST_F(ObservationTest, DhcpClass) {
  Observation o = Observe(kPlainMac, u"", 0, u"android-dhcp-13");
  EXPECT_EQ(o.RuleType, 22);
  EXPECT_EQ(o.RuleOs, 1);

  o = Observe(kPlainMac, u"Samsung", 0, u"android-dhcp-13");
  EXPECT_EQ(o.RuleType, 2) << "a vendor type stays";

  o = Observe(kPlainMac, u"ASRock Incorporation", 0, u" msft 5.0");
  EXPECT_EQ(o.RuleType, 36);
  EXPECT_EQ(o.RuleOs, 9);
  EXPECT_TRUE(o.DesktopHint);

  o = Observe(kPlainMac, u"Quanta Computer", 0, u"MSFT 5.0");
  EXPECT_EQ(o.RuleType, 38) << "a laptop Wi-Fi maker";

  o = Observe(kPlainMac, u"Apple", 0, u"something else");
  EXPECT_EQ(o.RuleType, 5);
  EXPECT_EQ(o.RuleOs, 10) << "an unknown class changes nothing";
}

// The phrases reach the slot's rule description; a later host-name rule overwrites the type.
TEST_F(ObservationTest, HostRulesOverwriteTheVendorType) {
  const int32_t s = Register(Device(kPlainMac, u"Lavatrice-Cucina", u"Samsung Electronics"));
  ASSERT_GE(s, 0);
  const DeviceTable& d = Devices();
  EXPECT_EQ(U8(d.DeviceRuleDescription[s]), "Dispositivo Samsung");
  EXPECT_EQ(d.DeviceType[s], 42);
  EXPECT_EQ(U8(d.DeviceDescription[s]), "Lavatrice");
  EXPECT_EQ(U8(d.DeviceVendor[s]), "Samsung Electronics");
}

TEST_F(ObservationTest, RegistrationAuthorityVendorIsStored) {
  const int32_t s =
      Register(Device(u"70:B3:D5:01:02:03", u"cassa", u"IEEE Registration Authority"));
  ASSERT_GE(s, 0);
  EXPECT_EQ(U8(Devices().DeviceVendor[s]), "Dispositvo cinese (Reserved MAC)");
  EXPECT_EQ(Devices().DeviceType[s], 32);
  EXPECT_EQ(U8(Devices().DeviceRuleDescription[s]), "Registratore di cassa RCH");
}

}  // namespace
}  // namespace tarvolis
