// The DHCP listener's packet reading and names table, from request bytes built here: nothing is
// sent or received.
#include "probes/dhcp_listener.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace tarvolis {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr unsigned char kMac[6] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

struct Header {
  uint8_t op = 1;
  uint8_t hardwareLength = 6;
  uint32_t ciaddr = 0;  // network order
  bool cookie = true;
};

// A BOOTP message of 240 bytes with the given header, chaddr kMac and the options behind the
// cookie, padded with zero bytes (pads) to 300 bytes as clients send it.
Bytes Request(std::initializer_list<Bytes> options, Header h = {}, size_t padTo = 300) {
  Bytes m(240, 0);
  m[0] = h.op;
  m[1] = 1;
  m[2] = h.hardwareLength;
  std::memcpy(&m[12], &h.ciaddr, 4);
  std::memcpy(&m[28], kMac, 6);
  if (h.cookie) m[236] = 99, m[237] = 130, m[238] = 83, m[239] = 99;
  for (const Bytes& o : options) m.insert(m.end(), o.begin(), o.end());
  if (m.size() < padTo) m.resize(padTo, 0);
  return m;
}

Bytes Opt(uint8_t code, const std::string& value) {
  Bytes o{code, static_cast<uint8_t>(value.size())};
  for (const char c : value) o.push_back(static_cast<uint8_t>(c));
  return o;
}
Bytes Type(uint8_t t) { return {53, 1, t}; }
Bytes Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return {50, 4, a, b, c, d}; }
const Bytes kEnd{255};

uint32_t Addr(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t bytes[4] = {a, b, c, d};
  uint32_t ip;
  std::memcpy(&ip, bytes, 4);
  return ip;
}

struct ParseCase {
  const char* what;
  Bytes message;
  bool kept;
  const char* hostName;
  const char* vendorClass;
  uint32_t ip;
};

TEST(DhcpRequestParse, ReadsWhatAClientRequestTells) {
  Bytes serverFieldName = Request({Type(1), {52, 1, 3}, kEnd});
  const std::string inFile = "\x0c\x06" "HIDDEN";  // option 12 inside the boot-file field
  std::memcpy(&serverFieldName[108], inFile.data(), inFile.size());
  static const std::string k95(95, 'v');
  Bytes nameRunsPast = Request({Type(3), Opt(60, "MSFT 5.0"), {12, 40, 'P', 'C'}}, {}, 0);
  const ParseCase cases[] = {
      {"discover with name and class",
       Request({Type(1), Opt(12, "PC-1"), Opt(60, "android-dhcp-13"), kEnd}), true, "PC-1",
       "android-dhcp-13", 0},
      {"inform", Request({Type(8), Opt(12, "desk")}), true, "desk", "", 0},
      {"pads between and before options",
       Request({{0, 0}, Type(3), {0}, Opt(12, "nas"), {0, 0, 0}, Opt(60, "udhcp 1.35.0"), kEnd}),
       true, "nas", "udhcp 1.35.0", 0},
      {"requested address when ciaddr is 0", Request({Type(3), Ip(192, 168, 1, 20)}), true, "",
       "", Addr(192, 168, 1, 20)},
      {"ciaddr wins over a requested address",
       Request({Type(3), Ip(192, 168, 1, 20)}, {.ciaddr = Addr(192, 168, 1, 21)}), true, "", "",
       Addr(192, 168, 1, 21)},
      {"the first requested address wins",
       Request({Type(3), Ip(10, 0, 0, 1), Ip(10, 0, 0, 2)}), true, "", "", Addr(10, 0, 0, 1)},
      {"requested address of a wrong length", Request({Type(3), {50, 3, 10, 0, 0}}), true, "",
       "", 0},
      {"a later name replaces an earlier one", Request({Type(1), Opt(12, "a1"), Opt(12, "b2")}),
       true, "b2", "", 0},
      {"control bytes, a tab and blanks around the name",
       Request({Type(1), Opt(12, "\tPC\x01" "1 \x7f\xe9  ")}), true, "PC 1", "", 0},
      {"an embedded NUL is blanked like any control byte",
       Request({Type(1), Opt(12, std::string("box\0tail", 8)), Opt(60, std::string("MSFT 5.0\0\0", 10))}),
       true, "box tail", "MSFT 5.0", 0},
      {"only 95 characters are kept", Request({Type(1), Opt(60, std::string(120, 'v'))}), true,
       "", k95.c_str(), 0},
      {"an option running past the end stops the walk; earlier ones count", nameRunsPast, true,
       "", "MSFT 5.0", 0},
      {"the walk ends at the end option", Request({Type(1), kEnd, Opt(12, "late")}), true, "", "",
       0},
      {"a length byte as the last byte stops the walk", Request({Type(1), {12}}, {}, 0), true, "",
       "", 0},
      {"option overload is not followed into the header fields", serverFieldName, true, "", "",
       0},
      {"message type with an empty option", Request({{53, 0}, Opt(12, "pc")}), false, "", "", 0},
      {"no message type", Request({Opt(12, "pc")}), false, "", "", 0},
      {"message type behind a broken option", Request({{12, 200}, Type(1)}), false, "", "", 0},
      {"decline", Request({Type(4), Opt(12, "pc")}), false, "", "", 0},
      {"release", Request({Type(7), Opt(12, "pc")}), false, "", "", 0},
      {"server reply", Request({Type(1), Opt(12, "pc")}, {.op = 2}), false, "", "", 0},
      {"hardware address of 16 bytes", Request({Type(1)}, {.hardwareLength = 16}), false, "", "",
       0},
      {"no magic cookie", Request({Type(1)}, {.cookie = false}), false, "", "", 0},
      {"243 bytes", Request({Type(1)}, {}, 0), false, "", "", 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    DhcpRequest r;
    ASSERT_EQ(ParseDhcpRequest(c.message.data(), c.message.size(), &r), c.kept);
    if (!c.kept) continue;
    EXPECT_EQ(std::memcmp(r.mac, kMac, 6), 0);
    EXPECT_STREQ(r.hostName, c.hostName);
    EXPECT_STREQ(r.vendorClass, c.vendorClass);
    EXPECT_EQ(r.ip, c.ip);
  }
}

TEST(DhcpRequestParse, DropsHostNamesThatAreNumbersOrAddresses) {
  const struct {
    const char* name;
    const char* kept;
  } cases[] = {
      {"192.168.1.20", ""}, {"12345", ""},     {"a", ""},         {"1.2.3", ""},
      {"1.2.3.4.5", "1.2.3.4.5"}, {"PC-1", "PC-1"}, {"7a", "7a"}, {" x ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes m = Request({Type(1), Opt(12, c.name), Opt(60, "class")});
    DhcpRequest r;
    ASSERT_TRUE(ParseDhcpRequest(m.data(), m.size(), &r));
    EXPECT_STREQ(r.hostName, c.kept);
    EXPECT_STREQ(r.vendorClass, "class");
  }
}

TEST(DhcpRequestParse, ReadsNothingBeyondTheGivenLength) {
  // The options end inside the buffer but past the length handed over.
  const Bytes m = Request({Type(1), Opt(12, "inside"), Opt(60, "outside")}, {}, 0);
  const size_t cut = m.size() - 3;
  DhcpRequest r;
  ASSERT_TRUE(ParseDhcpRequest(m.data(), cut, &r));
  EXPECT_STREQ(r.hostName, "inside");
  EXPECT_STREQ(r.vendorClass, "");
  EXPECT_FALSE(ParseDhcpRequest(nullptr, 300, &r));
}

Bytes Fixture(const char* name) {
  std::ifstream in(std::string(TARVOLIS_FIXTURES) + "/listen/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Captured from the lab's busybox client: a DISCOVER and the REQUEST of the offered address.
TEST(DhcpRequestParse, ReadsCapturedClientMessagesAndEveryCutOfThem) {
  const Bytes discover = Fixture("udhcpc_discover.bin");
  const Bytes request = Fixture("udhcpc_request.bin");
  ASSERT_EQ(discover.size(), 300u);
  ASSERT_EQ(request.size(), 304u);
  const unsigned char mac[6] = {0xF0, 0x18, 0x98, 0x11, 0x77, 0x11};
  DhcpRequest r;
  ASSERT_TRUE(ParseDhcpRequest(discover.data(), discover.size(), &r));
  EXPECT_EQ(r.messageType, 1);
  EXPECT_EQ(std::memcmp(r.mac, mac, 6), 0);
  EXPECT_EQ(r.ip, 0u);
  EXPECT_STREQ(r.hostName, "lab-dhcp11");
  EXPECT_STREQ(r.vendorClass, "LabVendor 11");
  ASSERT_TRUE(ParseDhcpRequest(request.data(), request.size(), &r));
  EXPECT_EQ(r.messageType, 3);
  EXPECT_EQ(r.ip, Addr(192, 168, 77, 123));
  EXPECT_STREQ(r.hostName, "lab-dhcp11");

  // A cut message never yields part of a text: each option counts whole or not at all.
  for (size_t cut = 0; cut <= request.size(); ++cut) {
    SCOPED_TRACE(cut);
    const Bytes part(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(cut));
    const bool kept = ParseDhcpRequest(part.data(), part.size(), &r);
    ASSERT_EQ(kept, cut >= 244);
    if (!kept) continue;
    EXPECT_TRUE(r.hostName == std::string("") || r.hostName == std::string("lab-dhcp11"));
    EXPECT_TRUE(r.vendorClass == std::string("") || r.vendorClass == std::string("LabVendor 11"));
  }
}

class DhcpNames : public ::testing::Test {
 protected:
  void SetUp() override { ResetDhcpNamesForTest(); }
  void TearDown() override { ResetDhcpNamesForTest(); }

  static std::string Name(const char* mac, int32_t size = 128) {
    char out[128];
    std::memset(out, 'x', sizeof out);
    const int found = DhcpNameForMac(mac, out, size);
    EXPECT_EQ(found != 0, out[0] != 0 || size == 1) << mac;
    return found ? out : std::string("<none:") + out + ">";
  }
  static std::string Vendor(const char* mac) {
    char out[128];
    return DhcpVendorForMac(mac, out, sizeof out) ? out : std::string("<none:") + out + ">";
  }
};

TEST_F(DhcpNames, RequestsUpdateTheClientsRecordWithoutErasingWhatIsKnown) {
  HandleDhcpDatagram(Request({Type(1), Opt(12, "PC-1"), Opt(60, "MSFT 5.0")}).data(), 300);
  const Bytes noName = Request({Type(3), Ip(192, 168, 1, 20)});
  HandleDhcpDatagram(noName.data(), noName.size());
  EXPECT_EQ(Name("AA:BB:CC:DD:EE:FF"), "PC-1");
  EXPECT_EQ(Vendor("aa-bb-cc-dd-ee-ff"), "MSFT 5.0");
  const Bytes renamed = Request({Type(3), Opt(12, "PC-2")});
  HandleDhcpDatagram(renamed.data(), renamed.size());
  EXPECT_EQ(Name("aa:bb:cc:dd:ee:ff"), "PC-2");
  EXPECT_EQ(Vendor("AA:BB:CC:DD:EE:FF"), "MSFT 5.0");
  EXPECT_EQ(DhcpPacketCount(), 3);
  EXPECT_EQ(DhcpNamedCount(), 1);

  // What is not a client discover, request or inform changes nothing and is not counted.
  Bytes tooShort = Request({Type(3), Opt(12, "gone")});
  tooShort.resize(243);
  for (const Bytes& m : {Request({Type(7), Opt(12, "gone")}), Request({Type(4), Opt(12, "gone")}),
                         Request({Type(2), Opt(12, "gone")}, {.op = 2}), tooShort})
    HandleDhcpDatagram(m.data(), m.size());
  EXPECT_EQ(Name("AA:BB:CC:DD:EE:FF"), "PC-2");
  EXPECT_EQ(DhcpPacketCount(), 3);
}

TEST_F(DhcpNames, LookupsFitTheCallersBuffer) {
  UpsertDhcpName(kMac, 0, "workstation", "");
  EXPECT_EQ(Name("AA:BB:CC:DD:EE:FF", 1), "");
  EXPECT_EQ(Name("AA:BB:CC:DD:EE:FF", 5), "work");
  char untouched[4] = "abc";
  EXPECT_EQ(DhcpNameForMac("AA:BB:CC:DD:EE:FF", untouched, 0), 0);
  EXPECT_STREQ(untouched, "abc");
  // A record without a vendor class, an unknown address and an unreadable one find nothing.
  EXPECT_EQ(Vendor("AA:BB:CC:DD:EE:FF"), "<none:>");
  EXPECT_EQ(Name("AA:BB:CC:DD:EE:FE"), "<none:>");
  EXPECT_EQ(Name("not a mac"), "<none:>");
  EXPECT_EQ(DhcpNameForMac(nullptr, untouched, 4), 0);
  EXPECT_STREQ(untouched, "");
}

TEST_F(DhcpNames, AFullTableIgnoresNewClientsButUpdatesKnownOnesAndCountsEveryRequest) {
  for (int i = 0; i < kDhcpNameCapacity; ++i) {
    Bytes m = Request({Type(1), Opt(12, "host" + std::to_string(i))});
    m[32] = static_cast<uint8_t>(i >> 8);
    m[33] = static_cast<uint8_t>(i);
    HandleDhcpDatagram(m.data(), m.size());
  }
  Bytes late = Request({Type(1), Opt(12, "late")});
  late[31] = 0x01;
  HandleDhcpDatagram(late.data(), late.size());
  EXPECT_EQ(DhcpPacketCount(), kDhcpNameCapacity + 1);
  EXPECT_EQ(DhcpNamedCount(), kDhcpNameCapacity);
  EXPECT_EQ(Name("AA:BB:CC:01:EE:FF"), "<none:>");
  const unsigned char last[6] = {0xAA, 0xBB, 0xCC, 0xDD, 0x01, 0xFF};
  UpsertDhcpName(last, 0, "", "vendor now");
  EXPECT_EQ(Name("AA:BB:CC:DD:01:FF"), "host511");
  EXPECT_EQ(Vendor("AA:BB:CC:DD:01:FF"), "vendor now");
}

TEST(DhcpText, ParseMacAcceptsBothSeparatorsAndBytesUpTo255) {
  const struct {
    const char* text;
    bool ok;
    unsigned char mac[6];
  } cases[] = {
      {"AA:BB:CC:DD:EE:FF", true, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
      {"aa-bb-cc-dd-ee-ff", true, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
      {"1:2:3:a:b:c and more", true, {1, 2, 3, 10, 11, 12}},
      {"0001:02:03:04:05:0ff", true, {1, 2, 3, 4, 5, 255}},
      {"AA:BB:CC:DD:EE", false, {}},
      {"AA:BB:CC:DD:EE:100", false, {}},
      {"AA:BB-CC:DD:EE:FF", false, {}},
      {"AA:BB:CC:DD:EE:", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    unsigned char out[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(ParseMac(c.text, out), c.ok ? 1 : 0);
    if (c.ok) {
      EXPECT_EQ(std::memcmp(out, c.mac, 6), 0);
    }
  }
}

TEST(DhcpText, SanitizeBlanksUnprintableBytesAndTrims) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"\tname  ", "name"}, {"a\x1f" "b\x7f" "c\xff", "a b c"}, {"  ", ""}, {"", ""},
      {"in side", "in side"},
  };
  for (const auto& c : cases) {
    char text[32];
    std::strcpy(text, c.in);
    SanitizeDhcpText(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
  SanitizeDhcpText(nullptr);
}

}  // namespace
}  // namespace tarvolis
