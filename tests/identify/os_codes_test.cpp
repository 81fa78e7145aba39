/*
 * Pins how text, DHCP classes and device records turn into numeric operating-system codes, how two
 * codes are combined, and which names, icons and release labels belong to them. Table rows are
 * checked with EXPECT, so one failing row does not hide the next, and the streamed text tells
 * which row it was. The RefineDeviceOs tests pass kFake as the engine: its static members carry
 * scripted answers in and recorded arguments out, and Reset loads them before a scenario because
 * they outlive a single test.
 */
#include "identify/os_codes.h"

#include "model/device_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tarvolis {
namespace {

// gtest messages go to a char stream, so UTF-16 text has to become UTF-8 before it is streamed.
std::string Show(TextView t) { return TextToUtf8(t); }

// Codes outside the range give an empty name on both sides, -1 as well as 26. Code 0 is in range
// and also has an empty name, so an empty name alone does not prove a bad code.
TEST(OsCodes, OsName) {
  EXPECT_EQ(OsName(0), u"");
  EXPECT_EQ(OsName(26), u"");
  EXPECT_EQ(OsName(-1), u"");
  EXPECT_EQ(OsName(14), u"Android / iOS");
  EXPECT_EQ(OsName(1), u"Android");
  EXPECT_EQ(OsName(25), u"Arduino");
  // Apple and macOS share one icon; every code 0-25 has one, 26-29 none.
  EXPECT_STREQ(OsIconResource(10), OsIconResource(7));
  for (int code = 0; code < kOsCodeCount; ++code) EXPECT_NE(OsIconResource(code), nullptr) << code;
  for (int code : {-1, 26, 29, 30}) EXPECT_EQ(OsIconResource(code), nullptr) << code;
}

// Labels naming two systems show which check wins: "Linux o Android" is 2, neither 6 nor 1. Labels
// that name only a kind of device, such as "Router / Gateway", give 0.
TEST(OsCodes, OsCodeFromTextOfEveryOperatingSystemGuessLabel) {
  struct Case {
    const char16_t* label;
    int code;
  } cases[] = {
      {u"Linux / NAS (Samba)", 18},
      {u"Apple iOS (iPhone / iPad)", 5},
      {u"Router / Gateway", 0},
      {u"Stampante / Router", 0},
      {u"Android / dispositivo Amazon", 1},
      {u"Google Cast / Android TV", 1},
      {u"Android", 1},
      {u"Apple macOS 14", 7},
      {u"Apple macOS", 7},
      {u"Apple (iOS / macOS)", 5},  // "IOS" is tested before "MACOS"
      {u"Firmware IoT (FreeRTOS)", 3},
      {u"Windows", 9},
      {u"Linux / Unix", 6},
      {u"Linux o Android", 2},
      {u"Dispositivo 'embedded'", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(OsCodeFromText(c.label), c.code) << Show(c.label);
}

// Specific systems have to be tested before the general ones they mention: "Chrome OS Linux" is 4
// and not 6, "Amazon Fire TV (Android)" is 13 and not 1. Moving the plain Linux or Android test
// forward would break these rows.
TEST(OsCodes, OsCodeFromTextRuleOrder) {
  struct Case {
    const char16_t* text;
    int code;
  } cases[] = {
      {u"Linux 5.10 (Android)", 2},
      {u"Synology DSM 7", 6},
      {u"FreeRTOS", 3},
      {u"Darwin Kernel", 7},
      {u"", 0},
      {u"  \t", 0},
      {u"AMI BIOS", 5},  // plain substring test
      {u"Chrome OS Linux", 4},
      {u"Amazon Fire TV (Android)", 13},
      {u"LG webOS TV", 8},
      {u"Samsung Tizen Linux", 12},
      {u"Wear OS by Android", 11},
      {u" msft 5.0", 9},  // trimmed first, then "starts with"
      {u"dhcp MSFT", 0},
      {u"udhcp 1.30", 6},
      {u"Linux/NAS (Samba)", 18},
      {u"Linux Embedded", 17},
      {u"BusyBox v1.31", 6},
      {u"Plan 9", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(OsCodeFromText(c.text), c.code) << Show(c.text);
}

// Narrower than OsCodeFromText: "Linux" gives 0 here. After "dhcpcd-" a number must follow, blanks
// allowed, so "dhcpcd- 9.4.1" is 1 and "dhcpcd-x" is 0. A failed "dhcpcd-" does not end the
// search, as "dhcpcd-x udhcp" still reaches 6.
TEST(OsCodes, OsFromDhcpName) {
  struct Case {
    const char16_t* text;
    int code;
  } cases[] = {
      {u"dhcpcd-x", 0},         {u"MSFT 5.0", 9},        {u"android-dhcp-11", 1},
      {u"dhcpcd- 9.4.1", 1},    {u"dhcpcd-", 0},         {u"udhcp 1.36.1", 6},
      {u"iPhone-di-Anna", 5},   {u" Mario-iPad ", 5},    {u"", 0},
      {u"dhcpcd-x udhcp", 6},   {u"Linux", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(OsFromDhcpName(c.text), c.code) << Show(c.text);
}

// Argument order matters: the stored code stays unless the fresh one is more precise. 6 yields to
// 17 or 21 but not to 9, and 14 yields to 1 or 6. Zero and negative codes carry no information on
// either side.
TEST(OsCodes, MergeOsCode) {
  struct Case {
    int stored;
    int fresh;
    int kept;
  } cases[] = {
      {6, 21, 21}, {21, 6, 21}, {21, 19, 19}, {14, 1, 1},  {1, 14, 1},  {6, 17, 17},
      {17, 6, 17}, {1, 9, 1}, {0, 5, 5},  {5, 0, 5},   {5, -3, 5},  {-1, 7, 7},
      {18, 17, 18}, {6, 9, 6},  {14, 6, 6},  {17, 23, 23}, {9, 9, 9},   {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MergeOsCode(c.stored, c.fresh), c.kept) << c.stored << " <- " << c.fresh;
  }
}

// The scan code wins only as a refinement of 0 or of a Linux code: 6 with 21 shows 21, while 9
// with 21 stays 9. Unlike in MergeOsCode, a negative first code is kept.
TEST(OsCodes, PreferDistroOs) {
  struct Case {
    int assigned;
    int scan;
    int shown;
  } cases[] = {
      {0, 21, 21}, {6, 21, 21}, {6, 0, 6},  {17, 18, 17}, {17, 20, 20}, {9, 21, 9},
      {6, 17, 17}, {18, 23, 23}, {0, -2, 0}, {0, 0, 0},   {-1, 21, -1}, {14, 5, 14},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreferDistroOs(c.assigned, c.scan), c.shown) << c.assigned << ", " << c.scan;
  }
}

// A fake engine: the DHCP class it reports and what a connect to the device gives.
struct FakeEngine {
  // The engine receives addresses of static functions, which have no object, so the state they
  // share must be static too.
  static inline std::string vendor_class;
  // Keeps "no class known" apart from a class that is an empty text.
  static inline bool has_class = false;
  static inline int connect_result = 0;
  static inline int connects = 0;
  static inline std::string connect_ip;
  static inline int connect_port = 0;
  static inline int connect_ms = 0;
  static inline std::string asked_mac;

  // Returns 1 after filling the buffer, or 0 with the buffer left untouched.
  static int DhcpVendor(const char* mac, char* out, int32_t size) {
    asked_mac = mac;
    if (!has_class) return 0;
    // snprintf cuts a long class to the buffer and still ends it with a zero.
    std::snprintf(out, static_cast<size_t>(size), "%s", vendor_class.c_str());
    return 1;
  }
  static int Connect(const char* ip, int port, int ms) {
    ++connects;
    connect_ip = ip;
    connect_port = port;
    connect_ms = ms;
    return connect_result;
  }
  // A null klass means that no class is known. Port and time limit keep the values of the latest
  // Connect, so read them only once connects has gone up.
  static void Reset(const char* klass, int result) {
    has_class = klass != nullptr;
    // Assigning a null pointer to a std::string is undefined, hence the fallback.
    vendor_class = klass ? klass : "";
    connect_result = result;
    connects = 0;
    connect_ip.clear();
    asked_mac.clear();
  }
};

constexpr OsRefineEngine kFake{&FakeEngine::DhcpVendor, &FakeEngine::Connect};

TEST(RefineDeviceOs, DhcpClassDecidesWithoutConnecting) {
  FakeEngine::Reset("android-dhcp-14", 1);
  EXPECT_EQ(RefineDeviceOs(OsRefineFacts{u"DA:A1:19:00:00:01", u"", u"", 0}, u"192.168.77.20", kFake), 1);
  EXPECT_EQ(FakeEngine::asked_mac, "DA:A1:19:00:00:01");
  EXPECT_EQ(FakeEngine::connects, 0);

  FakeEngine::Reset("MSFT 5.0", 1);
  // The class outranks both the host name "iphone" and the stored code 7.
  EXPECT_EQ(RefineDeviceOs(OsRefineFacts{u"DA:A1:19:00:00:01", u"iphone", u"", 7}, u"192.168.77.20", kFake), 9);
  EXPECT_EQ(FakeEngine::connects, 0);
}

// With no class, host name, server or stored code, one connect decides: results 0 and 2 give the
// phone code 14, result 1 leaves the code at 0.
TEST(RefineDeviceOs, NothingKnownAsksPort22) {
  const OsRefineFacts nothing{u"DA:A1:19:00:00:01", u"", u"", 0};
  for (int result : {0, 2}) {
    FakeEngine::Reset(nullptr, result);
    EXPECT_EQ(RefineDeviceOs(nothing, u"192.168.77.20", kFake), 14) << result;
    EXPECT_EQ(FakeEngine::connects, 1);
    EXPECT_EQ(FakeEngine::connect_ip, "192.168.77.20");
    EXPECT_EQ(FakeEngine::connect_port, 22);
    EXPECT_EQ(FakeEngine::connect_ms, 700);
  }
  FakeEngine::Reset(nullptr, 1);
  EXPECT_EQ(RefineDeviceOs(nothing, u"192.168.77.20", kFake), 0);
  // A class that tells nothing counts as none.
  FakeEngine::Reset("udhcp 1.36", 2);
  // OsFromDhcpName turns a udhcp class into 6, yet here the connect still runs and its 14 replaces
  // the stored 1.
  EXPECT_EQ(RefineDeviceOs(OsRefineFacts{u"DA:00", u"", u"", 1}, u"10.0.0.2", kFake), 14);
}

// The rows fix the precedence. A virtual machine prefix keeps the stored code even beside
// "iphone"; a modem name or AGHP server gives 6 over a stored 9. Any server text, even the
// uninformative nginx, prevents the connect, and so do stored codes 9 and 18, but not 1 or 21.
TEST(RefineDeviceOs, RecordHints) {
  struct Case {
    const char16_t* mac;
    const char16_t* host;
    const char16_t* server;
    int os;
    int expected;
    bool connects;
  } cases[] = {
      {u"52:54:00:12:34:56", u"", u"", 0, 0, false},   // virtual machine: unchanged
      {u"0a:00:27:00:00:01", u"iphone", u"", 6, 6, false},
      {u"52:54:0", u"", u"", 0, 14, true},             // too short for the prefix test
      {u"DA:00:00:00:00:01", u"Modem-TIM", u"", 9, 6, false},
      {u"DA:00:00:00:00:01", u"", u"AGHP/1.0", 0, 6, false},
      {u"DA:00:00:00:00:01", u"iPad-di-Anna", u"", 0, 5, false},
      {u"DA:00:00:00:00:01", u"MacBook-Air", u"", 0, 7, false},
      {u"DA:00:00:00:00:01", u"mac mini studio", u"", 0, 7, false},
      {u"DA:00:00:00:00:01", u"", u"Microsoft-IIS/10.0", 0, 9, false},
      {u"DA:00:00:00:00:01", u"", u"nginx/1.24", 0, 0, false},
      {u"DA:00:00:00:00:01", u"", u"", 9, 9, false},
      {u"DA:00:00:00:00:01", u"", u"", 18, 18, false},
      {u"DA:00:00:00:00:01", u"", u"", 1, 14, true},
      {u"DA:00:00:00:00:01", u"", u"", 21, 14, true},
  };
  for (const Case& c : cases) {
    // Clears the connect count, which is compared per row.
    FakeEngine::Reset(nullptr, 0);
    EXPECT_EQ(RefineDeviceOs(OsRefineFacts{c.mac, c.host, c.server, c.os}, u"10.0.0.9", kFake),
              c.expected)
        << Show(c.mac) << " " << Show(c.host) << " " << Show(c.server);
    EXPECT_EQ(FakeEngine::connects, c.connects ? 1 : 0) << Show(c.host);
  }
}

TEST(RefineDeviceOs, ReadsTheDeviceRecord) {
  TDeviceInfo info;
  info.mac = u"DA:00:00:00:00:01";
  info.os = 9;
  info.httpServer = u"Microsoft-IIS/10.0";
  FakeEngine::Reset(nullptr, 0);
  EXPECT_EQ(RefineDeviceOs(info, u"10.0.0.9", kFake), 9);
  info.HostName = u"iPhone-di-Anna";
  // The host name beats the web server and the stored code, which both say 9.
  EXPECT_EQ(RefineDeviceOs(info, u"10.0.0.9", kFake), 5);
  info.mac = u"52:54:00:00:00:01";
  EXPECT_EQ(RefineDeviceOs(info, u"10.0.0.9", kFake), 9);
  // The DHCP class is asked for even when the address prefix then keeps the stored code.
  EXPECT_EQ(FakeEngine::asked_mac, "52:54:00:00:00:01");
}

TEST(OsCodes, Codenames) {
  EXPECT_EQ(AndroidCodename(u"13"), u"Tiramisu");
  EXPECT_EQ(AndroidCodename(u"17"), u"Cinnamon Bun");
  EXPECT_EQ(AndroidCodename(u"5"), u"");
  EXPECT_EQ(AndroidCodename(u" 13"), u"");  // exact text only
  EXPECT_EQ(MacOsCodename(u"10.15"), u"Catalina");
  EXPECT_EQ(MacOsCodename(u"26"), u"Tahoe");
  EXPECT_EQ(MacOsCodename(u"10.15.7"), u"");

  // A function pointer per row lets both label functions share the table. Android keeps only the
  // major number, so "dhcpcd-5.5.6" becomes "Android 5", without a codename because 5 has none.
  // macOS keeps the full version, and 10.15.7 has no exact codename. The version is read after the
  // system's name: in "MacBook Pro 2019 - MacOS 10.15" the 2019 is passed over.
  struct Case {
    Text (*label)(TextView);
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {AndroidFromDhcpClass, u"android-dhcp-13", u"Android 13 (Tiramisu)"},
      {AndroidFromDhcpClass, u"dhcpcd-5.5.6", u"Android 5"},
      {AndroidFromDhcpClass, u"android-dhcp-x", u""},
      {AndroidFromDhcpClass, u" ANDROID-DHCP- 9 ", u"Android 9 (Pie)"},
      {AndroidFromDhcpClass, u"android-dhcp-", u""},
      {AndroidFromDhcpClass, u"udhcp 1.2", u""},
      {AndroidFromDhcpClass, u"", u""},
      {MacOsFromText, u"macOS 14", u"macOS 14 (Sonoma)"},
      {MacOsFromText, u"Mac OS X 10.15.7", u"macOS 10.15.7"},
      {MacOsFromText, u"macOS", u""},
      {MacOsFromText, u"Apple macOS Ventura 13.4", u"macOS 13.4"},
      {MacOsFromText, u"MacBook Pro 2019 - MacOS 10.15", u"macOS 10.15 (Catalina)"},
      {MacOsFromText, u"iMac 2020", u""},
      {MacOsFromText, u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.label(c.in), c.out) << Show(c.in);
}

}  // namespace
}  // namespace tarvolis
