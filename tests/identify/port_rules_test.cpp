// Port descriptions, port-list reading and the slot rules driven by open ports, on a fixture
// device table of one slot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "base/text.h"
#include "identify/phrases.h"
#include "identify/port_rules.h"
#include "model/device_table.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "probes/port_scan.h"
#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

// Both sides of a comparison pass through this, so a mismatch prints as readable text and not as
// UTF-16 units.
std::string U8(TextView t) { return TextToUtf8(t); }

// The answer for a port without an entry. Some listed ports, such as 33885, have a similar text of
// their own, so only an exact comparison tells the two apart.
constexpr const char16_t* kUnknown = u"Servizio proprietario / non identificato";
// Serves as expected output where the port 5000 rule adds the guess, and as input where a rule has
// to take it away.
constexpr const char16_t* kCamera = u"Possibile IP-CAM / webcam [porta 5000]";
constexpr const char16_t* kRandomMac = u"DA:A1:19:22:33:44";  // locally administered
// The bit worth 2 in the first byte decides: 0xDA is 11011010 in binary and has it set, 0x00 has
// it clear. Several rules below act only on the first kind.
constexpr const char16_t* kGlobalMac = u"00:11:32:22:33:44";

// Numbers that are no port, such as 0, -22 and 65536, get the same text as an unlisted port. The
// 32-bit parameter matters here: in 16 bits 65536 would wrap to 0. The other rows probe positions
// within the table's rows.
TEST(PortServiceName, TextsAndEdges) {
  const struct {
    int32_t port;
    const char16_t* text;
  } cases[] = {
      {0, kUnknown},
      {-22, kUnknown},
      {65535, kUnknown},
      {65536, kUnknown},
      {1024, kUnknown},
      {21, u"FTP"},
      {22, u"SSH (Linux Remote)"},
      {1030, u"Windows related (servizio non identificato)"},  // last of a four-port row
      {5566, u"Servizio Synology proprietario (non identificato)"},
      {33885, u"Servizio proprietario non identificato"},  // no slash
      {44815, u"Servizio proprietario non identificato"},
      {56687, u"Porta dinamica ZimaOS / applicazione o container"},  // fifth of its row
      {49668, u"RPC dinamica Windows"},
      {6100, u"Smartphone Android / servizio proprietario rilevato su Samsung Galaxy S10"},
      {62078, u"Apple pairing / sincronizzazione"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(PortServiceName(c.port)), U8(c.text)) << c.port;
}

// Ties two lists together: a port added to KnownPorts without a description of its own fails here.
TEST(PortServiceName, EveryPortTheScansFindHasItsOwnText) {
  for (int32_t port : KnownPorts) EXPECT_NE(U8(PortServiceName(port)), U8(kUnknown)) << port;
}

// If no item reads as a port, the text comes back unchanged, as "x, 0" does. Once one item does,
// the unreadable ones are dropped and numbers are normalised: in " 443 ,x, -5,0080, 40000" both x
// and -5 vanish and 0080 becomes 80.
TEST(PortsSummary, NamesEachPortOrKeepsTheText) {
  const struct {
    const char16_t* list;
    // An owning Text, since some rows are built by joining strings at run time and a pointer into
    // them would dangle.
    Text summary;
  } cases[] = {
      {u"22, 80, 8081", u"22 (SSH (Linux Remote)), 80 (HTTP), 8081 (HTTP alternativo)"},
      {u"Nessuna porta standard aperta", u"Nessuna porta standard aperta"},
      {u"x, 0", u"x, 0"},
      {u"", u""},
      {u" 443 ,x, -5,0080, 40000", u"443 (HTTPS), 80 (HTTP), 40000 (" + Text(kUnknown) + u")"},
      {u"99999999999", u"99999999999"},  // beyond 32 bits: not a number
      {u"7,", u"7 (" + Text(kUnknown) + u")"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(PortsSummary(c.list)), U8(c.summary)) << U8(c.list);
}

// Items are compared as whole numbers, so 8080 does not contain 80 and "80x" is no port. Port 0 is
// never present, not even in an empty list, which keeps the "no port" value from matching.
TEST(PortListHas, ReadsWholeTrimmedItems) {
  const struct {
    const char16_t* list;
    int32_t port;
    bool has;
  } cases[] = {
      {u"80, 443", 443, true},
      {u"80, 443", 80, true},
      {u" 80 ,443 ", 80, true},
      {u"", 80, false},
      {u"", 0, false},
      {u"8080, 4430", 80, false},
      {u"8080, 4430", 443, false},
      {u"80x, 443", 80, false},
      {u"Nessuna porta standard aperta", 80, false},
      {u"62078", 62078, true},
      // The panel and the device log hold summaries, not bare lists.
      {u"22 (SSH (Linux Remote)), 80 (HTTP), 445 (SMB)", 22, true},
      {u"22 (SSH (Linux Remote)), 80 (HTTP), 445 (SMB)", 445, true},
      {u"22 (SSH (Linux Remote)), 80 (HTTP), 445 (SMB)", 443, false},
      // A name holding "," must not make a port of what follows it.
      {u"111 (RPCBind / Portmapper (Linux, 80 NAS))", 80, false},
      {u"111 (RPCBind / Portmapper (Linux, 80 NAS))", 111, true},
      {u"80, 443", 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(PortListHas(c.list, c.port), c.has) << U8(c.list) << " " << c.port;
}

// 0 means "no port". Digits may be followed only by the end or by a blank and "(", so "22 (SSH
// (Linux Remote))" is 22 but "80 x" is 0. Signs are refused, leading zeros accepted, and 65535 is
// the last valid value.
TEST(PortItemValue, LeadingPortOfAListOrSummaryItem) {
  const struct {
    const char16_t* item;
    int32_t port;
  } cases[] = {
      {u"22", 22},          {u" 0080 ", 80},        {u"22 (SSH (Linux Remote))", 22},
      {u"8443 (HTTPS alternativo)", 8443}, {u"65535", 65535}, {u"65536", 0},
      {u"99999999999", 0},  {u"80x", 0},            {u"80 x", 0},
      {u"-5", 0},           {u"+80", 0},            {u"", 0},
      {u"(22)", 0},         {u"Nessuna porta standard aperta", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PortItemValue(c.item), c.port) << U8(c.item);
}

// Summaries may be fed back in: naming them again must add nothing, and the ports read from a
// summary must equal those of the bare list.
TEST(PortsSummary, ASummaryReadsAsTheListItNames) {
  for (const char16_t* list : {u"22, 80, 8081", u"111, 445", u"65535"}) {
    const Text summary = PortsSummary(list);
    EXPECT_EQ(U8(PortsSummary(summary)), U8(summary));
    EXPECT_EQ(PortListPorts(summary), PortListPorts(list)) << U8(summary);
  }
}

// The mark goes before an eWeLink tag, or at the end when there is none. Only the item naming
// Sonoff gets it, an existing mark is recognised in any case, and empty items between dashes are
// dropped on the way.
TEST(MarkSonoffOpened, MarksEachSonoffItemOnce) {
  const struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"ESP32 Smartswitch SONOFF [eWelink]", u"ESP32 Smartswitch SONOFF (Opened) [eWelink]"},
      {u"ESP32 Smartswitch SONOFF (Opened) [eWelink]", u"ESP32 Smartswitch SONOFF (Opened) [eWelink]"},
      {u"Sonoff Basic", u"Sonoff Basic (Opened)"},
      {u"Sonoff Basic (opened)", u"Sonoff Basic (opened)"},
      // The tag in another case, and without a blank before it.
      {u"Wi-Fi -  - Sonoff [eWeLink]", u"Wi-Fi - Sonoff (Opened) [eWeLink]"},
      {u"Sonoff[EWELINK]", u"Sonoff (Opened) [EWELINK]"},
      {u" Presa - - - Lampada -  - Sonoff ", u"Presa - Lampada - Sonoff (Opened)"},
      {u"   ", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    const Text once = MarkSonoffOpened(c.in);
    EXPECT_EQ(U8(once), U8(c.out)) << U8(c.in);
    // The function must accept its own output, since ApplyEspressifRule can run again on a
    // description it has already marked.
    EXPECT_EQ(U8(MarkSonoffOpened(once)), U8(once)) << "second application of " << U8(c.in);
  }
}

// ---- Slot rules ----------------------------------------------------------------------------

// The slot's columns a rule reads or writes.
struct Slot {
  // The defaults describe a plain device with a global address and no texts, so a case names only
  // what matters to its rule. Designated initialisers must follow the order of these members, so
  // moving one breaks the cases that use them.
  const char16_t* ip = u"192.168.1.50";
  const char16_t* mac = kGlobalMac;
  const char16_t* hosts = u"";
  const char16_t* vendor = u"";
  const char16_t* model = u"";
  const char16_t* server = u"";
  const char16_t* probe = u"";
  const char16_t* desc = u"";
  const char16_t* ruleDesc = u"";
  // A marker: if it is still there afterwards, the rule did not rewrite the shown text. That is
  // how a skipped slot differs from one rewritten to the same description.
  const char16_t* shown = u"old shown";
  int32_t type = 0;
  // Assigned, scan and final code, in the same order as the last three expected values of a
  // RuleCase.
  int32_t osA = 0, osS = 0, osF = 0;
};

// Input and expectation of one rule run. The members after the input are filled by position, type
// first and the three codes last, so their order is part of every table below.
struct RuleCase {
  const char* name;
  // std::function accepts both plain lambdas and the closures from Apple, which carry a port list.
  std::function<void()> rule;  // runs on slot 0
  Slot in;
  // Expected afterwards; shown null means StripCategoryWords(desc).
  int32_t type;
  const char16_t* desc;
  const char16_t* shown;
  int32_t osA, osS, osF;
};

// Runs rules on slot 0 of the shared device table. Check rebuilds that table per case, so the
// cases of one test cannot influence each other; tests that call Fill themselves start from SetUp
// or call Fresh in their loop.
class PortRulesTest : public testing::Test {
 protected:
  void SetUp() override { Fresh(); }

  // A fresh table whose store files (the trust list of the Fire TV rule) go to a folder of the
  // test's own, never into the working directory.
  static void Fresh() {
    // Static, so one folder serves all cases and its path stays valid between them.
    static test::TempFolder folder;
    ResetCoreStateForTest();
    // Set after the reset, so that the reset cannot undo it.
    SetAppPaths(folder.path());
  }

  // Writes each column a case can set, including the empty ones, so nothing from an earlier fill
  // remains in them.
  static void Fill(const Slot& v) {
    DeviceTable& d = Devices();
    d.DeviceCount = 1;
    d.DeviceIp[0] = v.ip;
    d.DeviceMac[0] = v.mac;
    d.DeviceHostNames[0] = v.hosts;
    d.DeviceVendor[0] = v.vendor;
    d.DeviceModel[0] = v.model;
    d.DeviceHttpServer[0] = v.server;
    d.DeviceProbeNames[0] = v.probe;
    d.DeviceDescription[0] = v.desc;
    d.DeviceRuleDescription[0] = v.ruleDesc;
    d.DeviceDescriptionShown[0] = v.shown;
    d.DeviceType[0] = v.type;
    d.DeviceOsAssigned[0] = v.osA;
    d.DeviceOsScan[0] = v.osS;
    d.DeviceOsFinal[0] = v.osF;
  }

  // Rebuilds the table, fills slot 0, runs the rule and compares type, texts and codes.
  // SCOPED_TRACE adds the case name to failures, which would otherwise all point at the same
  // lines.
  static void Check(const RuleCase& c) {
    SCOPED_TRACE(c.name);
    Fresh();
    Fill(c.in);
    {
      // Rules run with StatusMutex held. The inner block releases it before the results are read.
      ScopedLock lock(Mutexes().StatusMutex);
      c.rule();
    }
    const DeviceTable& d = Devices();
    EXPECT_EQ(d.DeviceType[0], c.type);
    EXPECT_EQ(U8(d.DeviceDescription[0]), U8(c.desc));
    // A null expectation is worked out from the description actually stored, so a wrong
    // description is not reported a second time as a wrong shown text.
    const Text shown = c.shown ? Text(c.shown) : StripCategoryWords(d.DeviceDescription[0]);
    EXPECT_EQ(U8(d.DeviceDescriptionShown[0]), U8(shown));
    EXPECT_EQ(d.DeviceOsAssigned[0], c.osA);
    EXPECT_EQ(d.DeviceOsScan[0], c.osS);
    EXPECT_EQ(d.DeviceOsFinal[0], c.osF);
  }
};

// The closure keeps only the pointer, so ports must outlive it; the string literals passed here
// do.
std::function<void()> Apple(const char16_t* ports) {
  return [ports] { ApplyApplePortRule(0, ports); };
}

// Port 62078 counts behind either kind of address, 49152 only behind a randomised one. The host
// name picks the result: an iPhone becomes 22, an iPad 29, and without a name type 0 becomes 12
// while an existing 5 stays. A match sets all three codes to 5, even over a 14. A modem name or an
// AGHP server stops the rule although the port is open.
TEST_F(PortRulesTest, ApplePorts) {
  const RuleCase cases[] = {
      {"iPhone behind a randomised address", Apple(u"80, 62078"),
       {.mac = kRandomMac, .hosts = u"iPhone-di-Marco", .type = 3},
       22, u"smartphone Apple", nullptr, 5, 5, 5},
      {"iPad behind a global address", Apple(u"62078"), {.hosts = u"iPad-Sala", .type = 4},
       29, u"iPad tablet", nullptr, 5, 5, 5},
      {"49152 behind a randomised address", Apple(u"49152"), {.mac = kRandomMac, .osA = 14},
       12, u"iPhone/iPad", nullptr, 5, 5, 5},
      {"earlier phrase moved to the end", Apple(u"62078"), {.desc = u"iPhone/iPad - Apple", .type = 5},
       5, u"Apple - iPhone/iPad", nullptr, 5, 5, 5},
      {"modem", Apple(u"62078"), {.mac = kRandomMac, .hosts = u"modem-casa", .type = 20, .osA = 6},
       20, u"", u"old shown", 6, 0, 0},
      {"AGHP web server", Apple(u"62078"), {.server = u"AGHP", .type = 20}, 20, u"", u"old shown", 0, 0, 0},
      {"49152 behind a global address", Apple(u"49152, 80"), {.hosts = u"iphone", .type = 1},
       1, u"", u"old shown", 0, 0, 0},
      {"neither port", Apple(u"Nessuna porta standard aperta"), {.mac = kRandomMac}, 0, u"", u"old shown", 0, 0, 0},
  };
  for (const RuleCase& c : cases) Check(c);
}

// Three conditions must hold together: a randomised address, type 12 and final code 14; the last
// three rows break one each. Assigned and final code then become 1, but a scan code is replaced
// only if it is 0 or 14, so a scan result of 6 survives.
TEST_F(PortRulesTest, AndroidPort6100) {
  const auto rule = [] { ApplyAndroidPort6100Rule(0); };
  const char16_t* phrase = u"Possibile smartphone Android [porta 6100]";
  const RuleCase cases[] = {
      {"randomised phone", rule, {.mac = kRandomMac, .type = 12, .osA = 14, .osS = 0, .osF = 14},
       22, phrase, nullptr, 1, 1, 1},
      {"scan code 14 replaced", rule, {.mac = kRandomMac, .type = 12, .osA = 14, .osS = 14, .osF = 14},
       22, phrase, nullptr, 1, 1, 1},
      {"scan code 6 kept", rule, {.mac = kRandomMac, .type = 12, .osA = 14, .osS = 6, .osF = 14},
       22, phrase, nullptr, 1, 6, 1},
      {"global address", rule, {.type = 12, .osA = 14, .osF = 14}, 12, u"", u"old shown", 14, 0, 14},
      {"final code not 14", rule, {.mac = kRandomMac, .type = 12, .osA = 14, .osF = 5},
       12, u"", u"old shown", 14, 0, 5},
      {"not a phone", rule, {.mac = kRandomMac, .type = 22, .osA = 14, .osF = 14},
       22, u"", u"old shown", 14, 0, 14},
  };
  for (const RuleCase& c : cases) Check(c);
}

// The vendor must be Amazon and either the model start with AFT or the host name contain "Fire
// TV"; an Echo meets only the first half. The match replaces earlier phrases such as "Televisore
// smart" instead of adding to them, and sets all three codes to 13. "da Amazonia" shows that
// finding the letters "amazon" inside the vendor is not enough.
TEST_F(PortRulesTest, AmazonFireTv) {
  const auto rule = [] { ApplyAmazonFireTvRule(0); };
  const RuleCase cases[] = {
      {"AFT model", rule,
       {.vendor = u"Amazon Technologies Inc.", .model = u"AFTMM", .desc = u"Amazon Echo / Alexa - Televisore smart", .type = 21},
       41, u"FireTv Amazon", nullptr, 13, 13, 13},
      {"host name", rule, {.hosts = u"Fire TV Salotto", .vendor = u"amazon", .type = 6},
       41, u"FireTv Amazon", nullptr, 13, 13, 13},
      {"Echo", rule, {.hosts = u"echo-dot", .vendor = u"Amazon", .model = u"Echo Dot", .type = 21},
       21, u"", u"old shown", 0, 0, 0},
      {"not Amazon", rule, {.vendor = u"Roku", .model = u"AFT", .type = 28}, 28, u"", u"old shown", 0, 0, 0},
      {"a da Amazonia maker is not Amazon", rule,
       {.vendor = u"Digiboard Eletronica da Amazonia Ltda", .model = u"AFT", .type = 28}, 28, u"",
       u"old shown", 0, 0, 0},
  };
  for (const RuleCase& c : cases) Check(c);
}

// The rule has three outcomes. It adds the guess, turning types 0 and 7 into 65 but leaving router
// type 20; it removes the guess for phones, Apple devices and Mac minis; or it leaves the slot
// alone, as for a NAS, a printer or a ZimaOS host. When removal empties the description, the shown
// text falls back to the trimmed rule description, or to nothing if there is none. An Apple vendor
// keeps type 65 even so, while a Mac mini is set to 37.
TEST_F(PortRulesTest, Port5000CameraGuess) {
  const auto rule = [] { ApplyPort5000Rule(0); };
  const RuleCase cases[] = {
      {"unknown device becomes a camera", rule, {.vendor = u"Shenzhen Foo", .type = 0},
       65, kCamera, nullptr, 0, 0, 0},
      {"type 7 becomes a camera", rule, {.desc = u"Ripetitore", .type = 7},
       65, u"Ripetitore - Possibile IP-CAM / webcam [porta 5000]", nullptr, 0, 0, 0},
      {"router type keeps its type", rule, {.type = 20}, 20, kCamera, nullptr, 0, 0, 0},
      {"smartphone: guess removed, not added", rule,
       {.desc = u"Telefono - Possibile IP-CAM / webcam [porta 5000]", .type = 22},
       22, u"Telefono", nullptr, 0, 0, 0},
      {"Apple vendor: the card falls back to the rule description", rule,
       {.vendor = u"Apple, Inc.", .desc = kCamera, .ruleDesc = u"Scheda di rete Apple ",
        .shown = kCamera, .type = 65},
       65, u"", u"Scheda di rete Apple", 0, 0, 0},
      {"Apple vendor without a rule description", rule,
       {.vendor = u"Apple, Inc.", .desc = kCamera, .shown = kCamera, .type = 65}, 65, u"", u"", 0, 0, 0},
      {"iOS", rule, {.desc = u"Tablet", .type = 0, .osF = 5}, 0, u"Tablet", nullptr, 0, 0, 5},
      {"Mac mini by host name", rule, {.hosts = u"Mac-mini-Ufficio", .desc = u"Computer", .type = 4},
       37, u"Computer", nullptr, 0, 0, 0},
      {"Mac mini by model code, empty description", rule,
       {.model = u"Mac14,3", .ruleDesc = u"Mac mini", .type = 4}, 37, u"", u"Mac mini", 0, 0, 0},
      {"Synology vendor", rule, {.vendor = u"Synology Incorporated", .type = 0}, 0, u"", u"old shown", 0, 0, 0},
      {"NAS type", rule, {.type = 35}, 35, u"", u"old shown", 0, 0, 0},
      {"ZimaOS host", rule, {.hosts = u"zimaos-casa"}, 0, u"", u"old shown", 0, 0, 0},
      {"router by shown description", rule, {.desc = u"", .shown = u"Router Fritz"}, 0, u"", u"Router Fritz", 0, 0, 0},
      {"printer", rule, {.desc = u"Stampante laser", .type = 2}, 2, u"Stampante laser", u"old shown", 0, 0, 0},
  };
  for (const RuleCase& c : cases) Check(c);
}

// Has a loop of its own because this rule also returns whether it applied, which RuleCase cannot
// express. The vendor has to be HP itself: "HPE" and "HP Tuners" are refused, blanks and case do
// not matter. The port must be a whole item, so 76800 does not count as 7680.
TEST_F(PortRulesTest, HpDesktop) {
  struct HpCase {
    const char16_t* vendor;
    const char16_t* ports;
    int32_t applied;
  } cases[] = {
      {u"HP Inc.", u"135, 7680", 1},
      {u"  hp ProDesk", u"7680", 1},
      {u"Hewlett Packard", u"7680", 1},
      {u"HPE Aruba", u"7680", 0},
      {u"HP Inc.", u"80, 76800", 0},
      {u"Dell Inc.", u"7680", 0},
      {u"HP Tuners LLC", u"7680", 0},
  };
  for (const HpCase& c : cases) {
    SCOPED_TRACE(U8(c.vendor) + " / " + U8(c.ports));
    // The rule changes the slot, so each vendor needs a fresh table.
    PortRulesTest::Fresh();
    Fill({.vendor = c.vendor, .desc = u"Scheda di rete - PC", .type = 4, .osA = 6});
    // Declared outside the locked block so the result can be checked after the mutex is released.
    int32_t applied = 0;
    {
      ScopedLock lock(Mutexes().StatusMutex);
      applied = ApplyHpDesktopRule(0, c.ports);
    }
    EXPECT_EQ(applied, c.applied);
    const DeviceTable& d = Devices();
    EXPECT_EQ(d.DeviceType[0], c.applied ? 92 : 4);
    // The earlier description is replaced as a whole, not extended; a refused vendor leaves it as
    // it was.
    EXPECT_EQ(U8(d.DeviceDescription[0]), c.applied ? "PC fisso/NUC HP" : "Scheda di rete - PC");
    EXPECT_EQ(U8(d.DeviceDescriptionShown[0]), c.applied ? "PC fisso/NUC HP" : "old shown");
    EXPECT_EQ(d.DeviceOsAssigned[0], c.applied ? 9 : 6);
    // Shows that the final code is written too: it starts at 0 and becomes 9 only when the rule
    // applies.
    EXPECT_EQ(d.DeviceOsFinal[0], c.applied ? 9 : 0);
  }
}

// Marks the Sonoff item in the description and copies it to the shown text. With an empty
// description the mark goes to the shown text taken from the rule description, and the description
// stays empty. Both vendor spellings count, and type and codes are never changed.
TEST_F(PortRulesTest, EspressifSonoff) {
  const auto rule = [] { ApplyEspressifRule(0); };
  const char16_t* item = u"ESP32 Smartswitch SONOFF [eWelink]";
  const char16_t* marked = u"ESP32 Smartswitch SONOFF (Opened) [eWelink]";
  const RuleCase cases[] = {
      {"description marked", rule, {.vendor = u"Espressif Inc.", .desc = item, .ruleDesc = u"Sonoff", .type = 23},
       23, marked, marked, 0, 0, 0},
      {"misspelt vendor, empty description", rule, {.vendor = u"Expressif", .ruleDesc = u"Sonoff Mini", .type = 23},
       23, u"", u"Sonoff Mini (Opened)", 0, 0, 0},
      {"other vendor", rule, {.vendor = u"Tuya", .desc = item}, 0, item, u"old shown", 0, 0, 0},
  };
  for (const RuleCase& c : cases) Check(c);
  // A second application changes nothing.
  Fill({.vendor = u"Espressif Inc.", .desc = item});
  // Taken only after the loop, because Check locks the same mutex itself. It stays held through
  // both applications and the final read.
  ScopedLock lock(Mutexes().StatusMutex);
  ApplyEspressifRule(0);
  ApplyEspressifRule(0);
  // A second pass that failed to see the existing mark would show up here as a doubled "(Opened)".
  EXPECT_EQ(U8(Devices().DeviceDescription[0]), U8(marked));
}

// Needs a TP-Link vendor and BE3600 in either the model or the host name, in any case. The phrase
// is appended, so "Wi-Fi 7" stays in front of it, and the type becomes 70 whatever it was. The
// codes are left alone.
TEST_F(PortRulesTest, TpLinkBe3600) {
  const auto rule = [] { ApplyTpLinkBe3600Rule(0); };
  const RuleCase cases[] = {
      {"by model", rule, {.vendor = u"TP-LINK TECHNOLOGIES CO.,LTD.", .model = u"Archer BE3600", .type = 20},
       70, u"Router TP-Link BE3600", nullptr, 0, 0, 0},
      {"by host name", rule, {.hosts = u"be3600-casa", .vendor = u"tp-link", .desc = u"Wi-Fi 7"},
       70, u"Wi-Fi 7 - Router TP-Link BE3600", nullptr, 0, 0, 0},
      {"other vendor", rule, {.vendor = u"Tenda", .model = u"BE3600"}, 0, u"", u"old shown", 0, 0, 0},
      {"other model", rule, {.vendor = u"TP-LINK", .model = u"Archer AX55"}, 0, u"", u"old shown", 0, 0, 0},
  };
  for (const RuleCase& c : cases) Check(c);
}

// The server address is an installation setting read once per process: the rule runs in a
// fresh child process that reads a settings file made for it.
TEST_F(PortRulesTest, ZimaServerOnlyAtTheConfiguredAddress) {
  // In this style the child starts the test program anew and runs this test from its beginning. A
  // forked copy would inherit settings that earlier tests had already read.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const test::ChildTempDir childFiles;
  // The process id keeps runs in parallel from writing the same file.
  const std::string conf = testing::TempDir() + "tv_port_rules_" + std::to_string(getpid()) + ".conf";
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the child reads it.
  std::ofstream(conf) << "ZimaServerAddress = 192.168.1.70\n";
  const auto run = [&conf] {
    // Must precede the first rule call, since the setting is read once and later changes to the
    // variable would have no effect.
    setenv("TARVOLIS_INSTALLATION", conf.c_str(), 1);
    // Address and host name must both match. The configured address is found despite the blanks
    // around it, the camera guess gives way to the server phrase, and the type becomes 36. One
    // address further, or with another host name, the slot keeps everything.
    const RuleCase cases[] = {
        {"at the address", [] { ApplyZimaServerRule(0); },
         {.ip = u" 192.168.1.70 ", .hosts = u"ZimaOS-Casa", .desc = kCamera, .type = 65},
         36, u"Server ZimaOS (macchina reale)", nullptr, 0, 0, 0},
        {"other address", [] { ApplyZimaServerRule(0); },
         {.ip = u"192.168.1.71", .hosts = u"zimaos", .desc = kCamera, .type = 65},
         65, kCamera, u"old shown", 0, 0, 0},
        {"not ZimaOS", [] { ApplyZimaServerRule(0); }, {.ip = u"192.168.1.70", .hosts = u"casaos"},
         0, u"", u"old shown", 0, 0, 0},
    };
    for (const RuleCase& c : cases) Check(c);
    // Failed checks in the child are unknown to the parent, so the exit status has to carry them:
    // 0 only if no check failed.
    std::exit(testing::Test::HasFailure() ? 1 : 0);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
  // Comes after EXPECT_EXIT, which waits for the child, so the file is no longer needed.
  std::remove(conf.c_str());
}

}  // namespace
}  // namespace tarvolis
