// SNMP sysName: the request bytes and the reading of the value from replies.
#include "probes/snmp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvolis {
namespace {

// A GetResponse for sysName.0 whose value part (tag, length, content) is given as bytes.
std::vector<unsigned char> Response(const std::vector<unsigned char>& value) {
  std::vector<unsigned char> binding = {0x06, 8, 0x2B, 6, 1, 2, 1, 1, 5, 0};
  for (unsigned char c : value) binding.push_back(c);
  std::vector<unsigned char> b = {0x30, 0x00, 0x02, 1, 0, 0x04, 6, 'p', 'u', 'b', 'l', 'i', 'c',
                                  0xA2, 0x00, 0x02, 4, 0x54, 0x56, 0x4E, 0x31, 0x02, 1, 0, 0x02, 1, 0,
                                  0x30, 0x00, 0x30, static_cast<unsigned char>(binding.size())};
  for (unsigned char c : binding) b.push_back(c);
  return b;  // outer lengths are not read by the parser
}

std::vector<unsigned char> Str(const std::string& s) {
  std::vector<unsigned char> v = {0x04, static_cast<unsigned char>(s.size())};
  for (char c : s) v.push_back(static_cast<unsigned char>(c));
  return v;
}

TEST(SnmpTest, RequestIsAGetOfSysNameWithConsistentLengths) {
  const unsigned char* q = kSnmpSysNameRequest;
  ASSERT_EQ(kSnmpSysNameRequestSize, 43u);
  EXPECT_EQ(q[0], 0x30);
  EXPECT_EQ(q[1], 41);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(q + 5), 8), std::string("\x04\x06public", 8));
  EXPECT_EQ(q[13], 0xA0);
  EXPECT_EQ(q[14], 28);
  EXPECT_EQ(q[27], 0x30);
  EXPECT_EQ(q[28], 14);
  EXPECT_EQ(q[29], 0x30);
  EXPECT_EQ(q[30], 12);
  const std::vector<unsigned char> oid(q + 31, q + 43);
  EXPECT_EQ(oid, (std::vector<unsigned char>{0x06, 8, 0x2B, 6, 1, 2, 1, 1, 5, 0, 0x05, 0x00}));
}

TEST(SnmpTest, ReadsOnlyAShortFormOctetStringInsideTheReply) {
  struct Case {
    const char* what;
    std::vector<unsigned char> value;
    const char* name;  // null: nothing
  } cases[] = {
      {"normal value", Str("core-switch"), "core-switch"},
      {"empty value", Str(""), nullptr},
      {"long-form length", {0x04, 0x81, 0x0B, 'c', 'o', 'r', 'e', '-', 's', 'w', 'i', 't', 'c', 'h'}, nullptr},
      {"not an octet string", {0x02, 0x01, 0x05, 0, 0, 0}, nullptr},
      {"value past the end", {0x04, 0x20, 'a', 'b', 'c'}, nullptr},
      {"no such object", {0x80, 0x00, 0, 0, 0}, nullptr},
  };
  for (const Case& c : cases) {
    const auto r = Response(c.value);
    char out[256];
    EXPECT_EQ(ParseSnmpSysName(r.data(), r.size(), out, sizeof out), c.name != nullptr) << c.what;
    EXPECT_STREQ(out, c.name ? c.name : "") << c.what;
  }
}

TEST(SnmpTest, OnlyTheFirstOccurrenceOfTheOidCounts) {
  // The community string carries the OID bytes followed by a NULL; the real binding comes later.
  std::vector<unsigned char> r = {0x30, 0x00, 0x02, 1, 0, 0x04, 10, 0x2B, 6, 1, 2, 1, 1, 5, 0, 0x05, 0x00};
  const auto real = Response(Str("router"));
  for (unsigned char c : real) r.push_back(c);
  char out[64];
  EXPECT_FALSE(ParseSnmpSysName(r.data(), r.size(), out, sizeof out));
  // Replies of 19 bytes or less are not read.
  EXPECT_FALSE(ParseSnmpSysName(real.data(), 19, out, sizeof out));
}

}  // namespace
}  // namespace tarvolis
