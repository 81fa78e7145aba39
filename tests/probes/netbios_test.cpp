// NetBIOS node status: the request bytes and the choice of the name from replies.
#include "probes/netbios.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvolis {
namespace {

struct Entry {
  std::string name;  // padded with blanks to 15
  unsigned char suffix;
  unsigned char flags;
};

// A node-status reply: header, answer name, type, class, TTL, data length, count, entries.
std::vector<unsigned char> Reply(const std::vector<Entry>& entries, int count = -1) {
  std::vector<unsigned char> b = {0x80, 0x94, 0x84, 0x00, 0, 0, 0, 1, 0, 0, 0, 0, 0x20};
  for (int i = 0; i < 32; ++i) b.push_back(i < 2 ? "CK"[i] : 'A');
  b.insert(b.end(), {0, 0x00, 0x21, 0x00, 0x01, 0, 0, 0, 0, 0x00, 0x41});
  b.push_back(static_cast<unsigned char>(count < 0 ? entries.size() : count));
  for (const Entry& e : entries) {
    std::string n = e.name;
    n.resize(15, ' ');
    b.insert(b.end(), n.begin(), n.end());
    b.push_back(e.suffix);
    b.push_back(e.flags);
    b.push_back(0x00);
  }
  b.resize(b.size() + 46, 0);  // statistics
  return b;
}

TEST(NetbiosTest, QueryIsTheWildcardNodeStatusRequest) {
  ASSERT_EQ(kNbstatQuerySize, 50u);
  const std::vector<unsigned char> head(kNbstatQuery, kNbstatQuery + 13);
  EXPECT_EQ(head, (std::vector<unsigned char>{0x80, 0x94, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 32}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kNbstatQuery + 13), 32), "CK" + std::string(30, 'A'));
  const std::vector<unsigned char> tail(kNbstatQuery + 45, kNbstatQuery + 50);
  EXPECT_EQ(tail, (std::vector<unsigned char>{0, 0x00, 0x21, 0x00, 0x01}));
}

TEST(NetbiosTest, TakesTheFirstUniqueWorkstationName) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    const char* name;  // null: nothing
  } cases[] = {
      {"group entry first", {{"WORKGROUP", 0x00, 0x84}, {"OFFICE-PC", 0x00, 0x04}}, "OFFICE-PC"},
      {"server suffix skipped", {{"FILESRV", 0x20, 0x04}, {"FILESRV", 0x00, 0x04}}, "FILESRV"},
      {"trailing NUL bytes", {{std::string("NAS\0\0\0", 6), 0x00, 0x04}}, "NAS"},
      {"only groups", {{"WORKGROUP", 0x00, 0x84}, {"WORKGROUP", 0x1e, 0x84}}, nullptr},
      {"blank name skipped", {{"", 0x00, 0x04}, {"PRINTER", 0x00, 0x04}}, "PRINTER"},
      {"leading NUL is an empty name", {{std::string("\0PC-UFFICIO", 11), 0x00, 0x04}, {"PC-UFFICIO", 0x00, 0x04}},
       "PC-UFFICIO"},
      {"name cut at its NUL", {{std::string("NAS\0JUNK", 8), 0x00, 0x04}}, "NAS"},
  };
  for (const Case& c : cases) {
    const auto r = Reply(c.entries);
    char out[32];
    const bool found = ParseNbstatName(r.data(), r.size(), out, sizeof out);
    EXPECT_EQ(found, c.name != nullptr) << c.what;
    if (c.name) {
      EXPECT_STREQ(out, c.name) << c.what;
    } else {
      EXPECT_STREQ(out, "") << c.what;
    }
  }
}

TEST(NetbiosTest, CountAndLengthBoundTheWalk) {
  char out[32];
  // Count says 2: the unique name in the third entry is not read.
  auto r = Reply({{"G1", 0x00, 0x84}, {"G2", 0x00, 0x84}, {"HOST", 0x00, 0x04}}, 2);
  EXPECT_FALSE(ParseNbstatName(r.data(), r.size(), out, sizeof out));
  // Count says 9 but the reply ends inside the second entry.
  r = Reply({{"G1", 0x00, 0x84}, {"HOST", 0x00, 0x04}}, 9);
  r.resize(57 + 18 + 10);
  EXPECT_FALSE(ParseNbstatName(r.data(), r.size(), out, sizeof out));
  // Too short for one entry, or no names.
  r = Reply({{"HOST", 0x00, 0x04}});
  EXPECT_FALSE(ParseNbstatName(r.data(), 74, out, sizeof out));
  EXPECT_TRUE(ParseNbstatName(r.data(), 75, out, sizeof out));
  r = Reply({}, 0);
  EXPECT_FALSE(ParseNbstatName(r.data(), r.size(), out, sizeof out));
  // A small output buffer gets a cut, terminated name.
  r = Reply({{"LONGWORKSTATION", 0x00, 0x04}});
  char small[5];
  EXPECT_TRUE(ParseNbstatName(r.data(), r.size(), small, sizeof small));
  EXPECT_STREQ(small, "LONG");
}

}  // namespace
}  // namespace tarvolis
