#include "probes/engine_core.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/probes/engine_core_ip.h"

namespace tarvolis {
namespace {

using test::Ip;

class EngineTables : public testing::Test {
 protected:
  void SetUp() override { ResetEngineTablesForTest(); }

  static std::string CachedName(const char* ip) {
    char out[256];
    std::strcpy(out, "untouched");
    GetCachedHostName(ip, out, sizeof out);
    return out;
  }
};

// ---- DecodeDnsName ----------------------------------------------------------------------------

struct DnsCase {
  const char* what;
  std::string msg;
  int offset;
  int result;
  const char* name;
};

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// 12 header bytes, then "foo.bar" at 12, then "host" + pointer to "bar" (offset 16) at 21.
const std::string kCompressed = std::string(12, '\0') + "\x03" "foo\x03" "bar" + std::string(1, '\0') +
                                "\x04" "host" + Bytes({0xc0, 16}) + "\x01" "x" + Bytes({0xc0, 12});

// "a" at 0, then 17 pointers: pointer k at 3 + 2k leads to the one before it, the first to 0.
std::string PointerChain() {
  std::string m = std::string("\x01" "a", 2) + std::string(1, '\0');
  for (int k = 0; k < 17; ++k) m += Bytes({0xc0, k == 0 ? 0 : 3 + 2 * (k - 1)});
  return m;
}

TEST(DecodeDnsName, DecodesPlainCompressedAndMalformedNames) {
  const std::string www = std::string("\x03" "www\x07" "example\x03" "com", 16) + std::string(1, '\0');
  const std::string chain = PointerChain();
  const std::string label64 = "\x40" + std::string(64, 'a') + std::string(1, '\0');
  const std::string a63(63, 'a');
  const std::string label63 = "\x3f" + a63 + std::string(1, '\0');
  const DnsCase cases[] = {
      {"plain", www, 0, 17, "www.example.com"},
      {"root name", std::string(1, '\0'), 0, 1, ""},
      {"plain name before a pointer target", kCompressed, 12, 21, "foo.bar"},
      {"pointer: result is behind the first pointer", kCompressed, 21, 28, "host.bar"},
      {"pointer to a name holding no pointer", kCompressed, 28, 32, "x.foo.bar"},
      {"16 jumps still decode", chain, 3 + 2 * 15, 3 + 2 * 15 + 2, "a"},
      {"17 jumps are a loop", chain, 3 + 2 * 16, -1, ""},
      {"pointer to itself", std::string(12, '\0') + Bytes({0xc0, 12}), 12, -1, ""},
      {"two pointers to each other", Bytes({0xc0, 2, 0xc0, 0}), 0, -1, ""},
      {"label length 64", label64, 0, -1, ""},
      {"label length 191", Bytes({191, 'a', 0}), 0, -1, ""},
      {"label length 63 is fine", label63, 0, 65, a63.c_str()},
      {"label cut by the end", std::string("\x03" "www\x07" "exa", 8), 0, -1, ""},
      {"no terminator before the end", std::string("\x03" "www", 4), 0, 5, "www"},
      {"pointer missing its second byte", std::string("\x03" "www", 4) + Bytes({0xc0}), 0, -1, "www"},
      {"pointer past the end", Bytes({0xc0, 0xff}), 0, -1, ""},
      {"pointer to the very end", Bytes({0xc0, 2}), 0, -1, ""},
      {"offset at the end", www, 17, 18, ""},
      {"negative offset", www, -1, -1, ""},
  };
  for (const DnsCase& c : cases) {
    char out[256];
    std::memset(out, 'z', sizeof out);
    const int r = DecodeDnsName(reinterpret_cast<const unsigned char*>(c.msg.data()),
                                static_cast<int32_t>(c.msg.size()), c.offset, out, sizeof out);
    EXPECT_EQ(r, c.result) << c.what;
    if (r >= 0 && r <= static_cast<int>(c.msg.size())) {
      EXPECT_STREQ(out, c.name) << c.what;
    }
    EXPECT_LT(std::strlen(out), sizeof out) << c.what;
  }
}

// Labels that do not fit the output are skipped; decoding goes on and nothing is overrun.
TEST(DecodeDnsName, SkipsLabelsThatDoNotFitAndNeverOverrunsOut) {
  const std::string www = std::string("\x03" "www\x07" "example\x03" "com", 16) + std::string(1, '\0');
  struct {
    int size;
    const char* name;
  } cases[] = {{1, ""}, {4, ""}, {5, "www"}, {8, "www.com"}, {13, "www.example"}, {15, "www.example"},
               {16, "www.example.com"}};
  for (const auto& c : cases) {
    char out[32];
    std::memset(out, 'z', sizeof out);
    EXPECT_EQ(DecodeDnsName(reinterpret_cast<const unsigned char*>(www.data()), 17, 0, out, c.size), 17);
    EXPECT_STREQ(out, c.name) << c.size;
    for (int i = c.size; i < static_cast<int>(sizeof out); ++i) ASSERT_EQ(out[i], 'z') << c.size;
  }
}

// ---- Host names -------------------------------------------------------------------------------

TEST_F(EngineTables, StoreHostNameCleansOrRefusesNames) {
  struct {
    const char* in;
    const char* stored;  // "" = refused
  } cases[] = {
      {"printer.local", "printer"},
      {"nas.local.home", "nas"},
      {"router.lan", "router"},
      {"box.home", "box"},
      {"a.lan.b", "a.lan.b"},
      {"printer.localdomain", "printer.localdomain"},
      {"--my-box--", "my-box"},
      {". -kitchen- .", "kitchen"},
      {"tab\tname", "tab name"},
      {"caf\xe9", "caf"},
      {"x.local", ""},
      {"12345", ""},
      {"192.168.1.20", ""},
      {"_service", ""},
      {"LOCAL", ""},
      {"Unknown", ""},
      {"_tcp.local", ""},
      {"-", ""},
  };
  int host = 1;
  for (const auto& c : cases) {
    const std::string ip = "10.0.0." + std::to_string(host++);
    StoreHostName(Ip(ip.c_str()), c.in, kNameMdnsA);
    char out[256];
    std::strcpy(out, "untouched");
    const int found = GetCachedHostName(ip.c_str(), out, sizeof out);
    if (*c.stored) {
      EXPECT_EQ(found, 1) << c.in;
      EXPECT_STREQ(out, c.stored) << c.in;
    } else {
      EXPECT_EQ(found, 0) << c.in;
      EXPECT_STREQ(out, "untouched") << c.in << ": a refused name makes no record";
    }
  }
}

TEST_F(EngineTables, OnlyAStrictlyHigherPriorityReplacesAName) {
  const uint32_t ip = Ip("10.0.1.1");
  StoreHostName(ip, "first", kNameReverseDns);
  StoreHostName(ip, "second", kNameReverseDns);
  EXPECT_EQ(CachedName("10.0.1.1"), "first");
  StoreHostName(ip, "lower", kNameHtmlTitle);
  EXPECT_EQ(CachedName("10.0.1.1"), "first");
  StoreHostName(ip, "higher", kNameMdnsTxt);
  EXPECT_EQ(CachedName("10.0.1.1"), "higher");
}

TEST_F(EngineTables, IsUsableHostName) {
  struct {
    const char* name;
    int usable;
  } cases[] = {{"ab", 1},      {"a", 0},        {"", 0},       {"007", 0},       {"1.2.3.4", 0},
               {"1.2.3", 1},   {"1.2.3.4.5", 1}, {"in-addr", 0}, {"ARPA", 0},     {"_dns-sd", 0},
               {"_x", 0},      {"unknown1", 1}, {"local2", 1}};
  for (const auto& c : cases) EXPECT_EQ(IsUsableHostName(c.name), c.usable) << c.name;
  EXPECT_EQ(IsUsableHostName(nullptr), 0);
}

TEST_F(EngineTables, RefusesTheZeroAndBroadcastKeys) {
  StoreHostName(0, "zero", kNameMdnsA);
  StoreHostName(0xffffffffu, "all", kNameMdnsA);
  AddHostInfoText(0, "model");
  EXPECT_EQ(HostInfoCount(), 0);
}

TEST_F(EngineTables, InfoRecordsWithoutNameAndNameLookupContract) {
  const uint32_t ip = Ip("10.0.2.1");
  AddHostInfoText(ip, "Smart-TV 55");
  AddHostInfoText(ip, "smart tv55");
  AddHostInfoText(ip, "Other");
  char info[128];
  EXPECT_EQ(GetHostInfoText("10.0.2.1", info, sizeof info), 1);
  EXPECT_STREQ(info, "Smart-TV 55 | Other");
  // The record has no name yet: not found, and the output is emptied.
  EXPECT_EQ(GetCachedHostName("10.0.2.1", info, sizeof info), 0);
  EXPECT_STREQ(info, "");
  // No record at all: the output is left as it was.
  EXPECT_EQ(CachedName("10.0.2.2"), "untouched");
  std::strcpy(info, "x");
  EXPECT_EQ(GetHostInfoText("10.0.2.2", info, sizeof info), 0);
  EXPECT_STREQ(info, "");

  AddHostInfoFlags(ip, 0, 0);
  AddHostInfoFlags(Ip("10.0.2.3"), 0, 0);
  EXPECT_EQ(HostInfoCount(), 1);
  AddHostInfoFlags(ip, kHostFlagAppleServices, 21);
  AddHostInfoFlags(ip, 0, 0);
  THostInfo r;
  ASSERT_TRUE(CopyHostInfo(ip, &r));
  EXPECT_EQ(r.flags, kHostFlagAppleServices);
  EXPECT_EQ(r.darwinVersion, 21);
  EXPECT_EQ(r.priority, 0);
}

TEST_F(EngineTables, FullTableDropsNewAddressesButUpdatesKnownOnes) {
  for (int i = 0; i < kHostInfoCapacity; ++i)
    StoreHostName(htonl(0x0a000000u + 1 + i), "host", kNameHtmlTitle);
  EXPECT_EQ(HostInfoCount(), kHostInfoCapacity);
  StoreHostName(Ip("10.200.0.1"), "late", kNameMdnsA);
  AddHostInfoText(Ip("10.200.0.1"), "model");
  EXPECT_EQ(HostInfoCount(), kHostInfoCapacity);
  EXPECT_EQ(GetCachedHostName("10.200.0.1", nullptr, 0), 0);
  StoreHostName(htonl(0x0a000001u), "renamed", kNameMdnsA);
  EXPECT_EQ(CachedName("10.0.0.1"), "renamed");
}

// Threads racing on the same addresses must still leave one record per address.
TEST_F(EngineTables, ConcurrentWritersKeepOneRecordPerAddress) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 1; i <= 100; ++i) {
        const uint32_t ip = htonl(0x0a010000u + static_cast<uint32_t>(i));
        StoreHostName(ip, ("host" + std::to_string(t)).c_str(), kNameHtmlTitle + t);
        AddHostInfoText(ip, ("model " + std::to_string(t)).c_str());
        AddHostInfoFlags(ip, kHostFlagAppleServices, 0);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(HostInfoCount(), 100);
  THostInfo r;
  ASSERT_TRUE(CopyHostInfo(htonl(0x0a010001u), &r));
  EXPECT_STREQ(r.name, "host7") << "the highest priority wins whatever the order";
  EXPECT_EQ(r.priority, kNameHtmlTitle + 7);
  EXPECT_EQ(std::string(r.info).size(), 8 * 7 + 7 * 3u) << r.info;
}

// ---- Text lists -------------------------------------------------------------------------------

TEST(AppendInfoUnique, KeepsOneEntryPerEquivalentTextAndNeverTruncates) {
  struct {
    const char* list;
    int cap;
    const char* text;
    int added;
    const char* result;
  } cases[] = {
      {"Smart-TV 55", 64, "smart tv55", 0, "Smart-TV 55"},
      {"Alpha | Beta", 64, "BETA", 0, "Alpha | Beta"},
      {"Alpha |  Beta ", 64, "beta", 0, "Alpha |  Beta "},
      {"Alpha | Beta", 64, "Gamma", 1, "Alpha | Beta | Gamma"},
      {"Alpha", 13, "Beta", 1, "Alpha | Beta"},
      {"Alpha", 12, "Beta", 0, "Alpha"},
      {"Model_X.1", 64, "model x1", 0, "Model_X.1"},
      {"---", 64, "...", 1, "--- | ..."},  // an entry that reduces to nothing matches only exactly
      {"", 4, "Longer", 1, "Lon"},
  };
  for (const auto& c : cases) {
    char list[64];
    std::strcpy(list, c.list);
    EXPECT_EQ(AppendInfoUnique(list, c.cap, c.text), c.added) << c.list << " + " << c.text;
    EXPECT_STREQ(list, c.result) << c.list << " + " << c.text;
  }
}

TEST(AppendCsvUnique, MatchesWholeEntriesOnly) {
  char list[64] = "192.168.1.20,192.168.1.21";
  int32_t count = 2;
  EXPECT_EQ(AppendCsvUnique(list, sizeof list, "192.168.1.2", &count), 1);
  EXPECT_STREQ(list, "192.168.1.20,192.168.1.21,192.168.1.2");
  EXPECT_EQ(count, 3);
  for (const char* present : {"192.168.1.2", "192.168.1.20", "192.168.1.21"})
    EXPECT_EQ(AppendCsvUnique(list, sizeof list, present, &count), 0) << present;
  EXPECT_EQ(count, 3);
  EXPECT_EQ(AppendCsvUnique(list, sizeof list, "168.1.2", &count), 1) << "an entry's tail is no match";
}

TEST(AppendCsvUnique, SeparatorAndCapacity) {
  char list[16] = "";
  int32_t count = 0;
  EXPECT_EQ(AppendCsvUnique(list, sizeof list, "a", &count), 1);
  EXPECT_STREQ(list, "a");
  EXPECT_EQ(AppendCsvUnique(list, 4, "b", &count), 0);  // 1 + 1 + 2 is not below 4
  EXPECT_EQ(AppendCsvUnique(list, 5, "b", &count), 1);
  EXPECT_STREQ(list, "a,b");
  EXPECT_EQ(count, 2);
}

TEST(ExtractBetween, FindsMarkersWithoutCaseAndCopiesTheOriginal) {
  const char* page = "<HTML><head><Title>My NAS</TITLE></head>";
  struct {
    const char* text;
    const char* start;
    const char* end;
    int size;
    int found;
    const char* out;
  } cases[] = {
      {page, "<title>", "</title>", 64, 1, "My NAS"},
      {page, "<TITLE>", "</Title>", 4, 1, "My "},
      {page, "<title>", "</body>", 64, 0, ""},
      {page, "<body>", "</title>", 64, 0, ""},
      {"<title></title>", "<title>", "</title>", 64, 0, ""},
      {"</title> x <title>", "<title>", "</title>", 64, 0, ""},
      {"a<b>ÀBC</B>", "<B>", "</b>", 64, 1, "ÀBC"},
  };
  for (const auto& c : cases) {
    char out[64];
    std::strcpy(out, "x");
    EXPECT_EQ(ExtractBetween(c.text, c.start, c.end, out, c.size), c.found) << c.text;
    EXPECT_STREQ(out, c.out) << c.text;
  }
}

TEST(TextConventions, MacTextAndPortList) {
  const unsigned char mac[6] = {0x00, 0x1b, 0xaa, 0x0f, 0xf0, 0x9c};
  char out[32];
  FormatMacText(mac, out);
  EXPECT_STREQ(out, "00:1B:AA:0F:F0:9C");

  const int ports[] = {22, 80, 443};
  EXPECT_EQ(FormatPortList(ports, 3, 1, out, sizeof out), 1);
  EXPECT_STREQ(out, "22, 80, 443");
  EXPECT_EQ(FormatPortList(ports, 0, 1, out, sizeof out), 1);
  EXPECT_STREQ(out, "Nessuna porta standard aperta");
  EXPECT_EQ(FormatPortList(ports, 0, 0, out, sizeof out), 1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(FormatPortList(ports, 3, 1, out, 10), 0);
  EXPECT_STREQ(out, "22, 80");
}

TEST(EngineLife, ShutdownStopsARunningFullScanWaitingFiveSeconds) {
  static int waited = 0;
  ProbeEngineShutdown();  // no scan registered: nothing to stop
  SetFullScanStopHook([](int waitMs) { waited = waitMs; });
  ProbeEngineShutdown();
  SetFullScanStopHook(nullptr);
  EXPECT_EQ(waited, 5000);
}

// ---- Probe activity ---------------------------------------------------------------------------

TEST_F(EngineTables, NoStallBeforeAnyIsRecorded) {
  char step[128], host[64];
  std::strcpy(step, "x");
  std::strcpy(host, "y");
  EXPECT_EQ(GetLastStalledProbe(step, sizeof step, host, sizeof host), 0);
  EXPECT_STREQ(step, "");
  EXPECT_STREQ(host, "");
  RecordStalledProbe();  // no active step on this thread: nothing to record
  EXPECT_EQ(GetLastStalledProbe(step, sizeof step, host, sizeof host), 0);
}

TEST_F(EngineTables, ActivityFollowsTheThreadsStep) {
  char step[128];
  SetProbeActivity("192.168.77.20", "NetBIOS");
  SetProbeActivity("192.168.77.20", "SNMP");  // the thread's own slot is reused
  EXPECT_GE(GetProbeActivity("192.168.77.20", step, sizeof step), 1)
      << "a step begun in this very millisecond is worked on, not idle";
  EXPECT_STREQ(step, "SNMP");
  EXPECT_EQ(GetProbeActivity("192.168.77.2", step, sizeof step), 0);
  EXPECT_STREQ(step, "");

  RecordStalledProbe();
  char host[64];
  EXPECT_GE(GetLastStalledProbe(step, sizeof step, host, sizeof host), 1);
  EXPECT_STREQ(step, "SNMP");
  EXPECT_STREQ(host, "192.168.77.20");

  ClearProbeActivity();
  std::strcpy(step, "x");
  EXPECT_EQ(GetProbeActivity("192.168.77.20", step, sizeof step), 0);
  EXPECT_STREQ(step, "");
  EXPECT_EQ(GetProbeActivity(nullptr, step, sizeof step), 0);
}

TEST_F(EngineTables, EveryThreadHasItsSlotUntilTheTableIsFull) {
  std::vector<std::thread> threads;
  for (int i = 0; i < kProbeActivitySlots + 1; ++i) {
    threads.emplace_back([i] {
      const std::string tag = "host" + std::to_string(i);
      SetProbeActivity(tag.c_str(), "step");
    });
    threads.back().join();  // one after the other: the 65th finds no free slot
  }
  char step[128];
  for (int i = 0; i < kProbeActivitySlots; ++i) {
    const std::string tag = "host" + std::to_string(i);
    GetProbeActivity(tag.c_str(), step, sizeof step);
    EXPECT_STREQ(step, "step") << tag;
  }
  GetProbeActivity("host64", step, sizeof step);
  EXPECT_STREQ(step, "");
}

TEST_F(EngineTables, LongTagsAndStepsAreCut) {
  const std::string longTag(100, 'h'), longStep(200, 's');
  SetProbeActivity(longTag.c_str(), longStep.c_str());
  char step[128];
  EXPECT_EQ(GetProbeActivity(longTag.c_str(), step, sizeof step), 0) << "the stored tag is cut to 31";
  EXPECT_STREQ(step, "");
  GetProbeActivity(longTag.substr(0, 31).c_str(), step, sizeof step);
  EXPECT_EQ(std::string(step), longStep.substr(0, 79));
  ClearProbeActivity();
}

}  // namespace
}  // namespace tarvolis
