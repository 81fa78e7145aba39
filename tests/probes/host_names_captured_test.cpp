// Replies captured from the lab's real daemons (avahi-daemon, nmbd, snmpd), read by the parsers
// whole and cut at every length.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "probes/engine_core.h"
#include "tests/probes/host_names_test_support.h"
#include "probes/multicast_discovery.h"
#include "probes/netbios.h"
#include "probes/snmp.h"

namespace tarvolis {
namespace {

constexpr auto Record = test::HostRecord;

std::vector<unsigned char> Fixture(const char* name) {
  std::vector<unsigned char> bytes;
  if (FILE* f = std::fopen((std::string(TARVOLIS_FIXTURES) + "/names/" + name).c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
  }
  return bytes;
}

class CapturedReplyTest : public ::testing::Test {
 protected:
  void SetUp() override { ProbeEngineInit(); }
};

TEST_F(CapturedReplyTest, AvahiServiceReplyCutAtEveryLength) {
  const auto reply = Fixture("avahi_airplay_reply.bin");
  ASSERT_EQ(reply.size(), 152u);
  // PTR to the instance ends at 67, TXT at 105, SRV at 136, the A record at 152.
  for (size_t len = 0; len <= reply.size(); ++len) {
    ResetEngineTablesForTest();
    const std::vector<unsigned char> cut(reply.begin(), reply.begin() + static_cast<long>(len));
    ParseMdnsReply(cut.data(), static_cast<int32_t>(len), inet_addr("192.168.77.41"));
    const THostInfo r = Record("192.168.77.41");
    const int32_t priority = len == 152  ? kNameMdnsSrvWithA
                             : len >= 136 ? kNameMdnsA
                             : len >= 67  ? kNameDnsSdInstance
                                          : 0;
    EXPECT_EQ(r.priority, priority) << "cut at " << len;
    EXPECT_STREQ(r.name, priority ? "Lab Airplay Box" : "") << "cut at " << len;
    EXPECT_STREQ(r.info, len >= 105 ? "LabTV4,1" : "") << "cut at " << len;
    EXPECT_EQ(r.darwinVersion, len >= 105 ? 21 : 0) << "cut at " << len;
  }
}

TEST_F(CapturedReplyTest, AvahiReversePointerReply) {
  ResetEngineTablesForTest();
  const auto reply = Fixture("avahi_reverse_reply.bin");
  ASSERT_EQ(reply.size(), 74u);
  ParseMdnsReply(reply.data(), static_cast<int32_t>(reply.size()), inet_addr("192.168.77.41"));
  EXPECT_STREQ(Record("192.168.77.41").name, "lab-mdns41");
  EXPECT_EQ(Record("192.168.77.41").priority, kNameReversePtrMulticast);
}

TEST_F(CapturedReplyTest, NmbdNodeStatusCutAtEveryLength) {
  const auto reply = Fixture("nmbd_node_status_reply.bin");
  ASSERT_EQ(reply.size(), 229u);
  for (size_t len = 0; len <= reply.size(); ++len) {
    const std::vector<unsigned char> cut(reply.begin(), reply.begin() + static_cast<long>(len));
    char name[32];
    // The first entry, LABNAS42<00>, is whole from 75 bytes on.
    EXPECT_EQ(ParseNbstatName(cut.data(), len, name, sizeof name), len >= 75) << "cut at " << len;
    EXPECT_STREQ(name, len >= 75 ? "LABNAS42" : "") << "cut at " << len;
  }
}

TEST_F(CapturedReplyTest, SnmpdSysNameCutAtEveryLength) {
  const auto reply = Fixture("snmpd_sysname_reply.bin");
  ASSERT_EQ(reply.size(), 55u);
  for (size_t len = 0; len <= reply.size(); ++len) {
    const std::vector<unsigned char> cut(reply.begin(), reply.begin() + static_cast<long>(len));
    char name[64];
    EXPECT_EQ(ParseSnmpSysName(cut.data(), len, name, sizeof name), len == reply.size()) << "cut at " << len;
    EXPECT_STREQ(name, len == reply.size() ? "lab-switch43" : "") << "cut at " << len;
  }
}

}  // namespace
}  // namespace tarvolis

namespace tarvolis {
namespace {

// Captured replies with random bytes changed, each parsed from a buffer of exactly its size: the
// parsers must stay inside it (run under AddressSanitizer to see a stray read) and whatever they
// take must still be a clean, terminated name.
TEST_F(CapturedReplyTest, MutatedRepliesStayInsideTheirBuffers) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  const auto avahi = Fixture("avahi_airplay_reply.bin");
  const auto nmbd = Fixture("nmbd_node_status_reply.bin");
  const auto snmpd = Fixture("snmpd_sysname_reply.bin");
  ASSERT_FALSE(avahi.empty() || nmbd.empty() || snmpd.empty());
  for (int round = 0; round < 3000; ++round) {
    for (const auto* original : {&avahi, &nmbd, &snmpd}) {
      std::vector<unsigned char> bytes = *original;
      for (unsigned flips = 1 + next() % 4; flips > 0; --flips) bytes[next() % bytes.size()] = static_cast<unsigned char>(next());
      bytes.resize(bytes.size() - next() % 8);
      const std::unique_ptr<unsigned char[]> owned(new unsigned char[bytes.size()]);
      unsigned char* exact = owned.get();
      std::copy(bytes.begin(), bytes.end(), exact);
      char name[256];
      if (original == &avahi) {
        ResetEngineTablesForTest();
        ParseMdnsReply(exact, static_cast<int32_t>(bytes.size()), inet_addr("192.168.77.41"));
        const THostInfo r = Record("192.168.77.41");
        for (const char* c = r.name; *c; ++c) ASSERT_TRUE(*c >= 0x20 && *c <= 0x7e) << "round " << round;
      } else if (original == &nmbd) {
        if (ParseNbstatName(exact, bytes.size(), name, sizeof name)) {
          ASSERT_LE(std::strlen(name), 15u);
        }
      } else if (ParseSnmpSysName(exact, bytes.size(), name, sizeof name)) {
        ASSERT_LE(std::strlen(name), 127u);
      }
    }
  }
}

}  // namespace
}  // namespace tarvolis
