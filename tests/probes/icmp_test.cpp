// ICMP echo wire format: checksum, request layout and the bounded reply parser.
#include "probes/icmp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tarvolis {
namespace {

TEST(IcmpChecksum, MatchesTheWorkedExampleAndOddLengths) {
  // The sum of 0001 f203 f4f5 f6f7 is ddf2 after folding the carry; the checksum its complement.
  const unsigned char words[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
  EXPECT_EQ(InternetChecksum(words, sizeof words), 0x220d);
  // An odd length pads the last byte with a zero on the right.
  const unsigned char odd[] = {0x12, 0x34, 0x56};
  EXPECT_EQ(InternetChecksum(odd, sizeof odd), static_cast<uint16_t>(~(0x1234 + 0x5600)));
  EXPECT_EQ(InternetChecksum(nullptr, 0), 0xffff);
}

TEST(IcmpRequest, LaysOutHeaderPayloadAndAValidChecksum) {
  unsigned char out[64];
  const size_t n = BuildEchoRequest(0x1234, 0x0102, "xxxx", 4, out, sizeof out);
  ASSERT_EQ(n, 12u);
  const unsigned char head[] = {8, 0, 0x12, 0x34, 0x01, 0x02};
  EXPECT_EQ(out[0], head[0]);
  EXPECT_EQ(out[1], head[1]);
  EXPECT_EQ(0, std::memcmp(out + 4, head + 2, 4));
  EXPECT_EQ(0, std::memcmp(out + 8, "xxxx", 4));
  EXPECT_EQ(InternetChecksum(out, n), 0);  // a correct checksum sums to zero
  EXPECT_EQ(BuildEchoRequest(1, 1, "xxxx", 4, out, 11), 0u);
  EXPECT_EQ(BuildEchoRequest(1, 1, nullptr, 4, out, sizeof out), 0u);
  std::vector<unsigned char> big(kIcmpMaxPayload + 1, 'x');
  std::vector<unsigned char> room(big.size() + 8);
  EXPECT_EQ(BuildEchoRequest(1, 1, big.data(), big.size(), room.data(), room.size()), 0u);
}

// An echo reply as a raw socket receives it: IPv4 header (TTL 57, from 192.168.77.30), then ICMP.
std::vector<unsigned char> RawReply(uint8_t ttl = 57) {
  std::vector<unsigned char> p = {0x45, 0, 0, 40, 0, 0, 0x40, 0, ttl, 1, 0, 0,
                                  192,  168, 77, 30, 192, 168, 77, 10};
  unsigned char icmp[20];
  BuildEchoRequest(0xbeef, 7, "abcdefghijkl", 12, icmp, sizeof icmp);
  // Turn the request into a reply: type 0, checksum corrected by the difference of 8 << 8.
  icmp[0] = 0;
  icmp[2] = icmp[3] = 0;
  const uint16_t sum = InternetChecksum(icmp, sizeof icmp);
  icmp[2] = static_cast<unsigned char>(sum >> 8);
  icmp[3] = static_cast<unsigned char>(sum);
  p.insert(p.end(), icmp, icmp + sizeof icmp);
  return p;
}

TEST(IcmpReply, ParsesRawAndDatagramForms) {
  const std::vector<unsigned char> raw = RawReply();
  ParsedEchoReply r;
  ASSERT_TRUE(ParseEchoReply(raw.data(), raw.size(), true, &r));
  EXPECT_EQ(r.id, 0xbeef);
  EXPECT_EQ(r.seq, 7);
  EXPECT_EQ(r.ttl, 57);
  in_addr from{};
  inet_pton(AF_INET, "192.168.77.30", &from);
  EXPECT_EQ(r.from, from.s_addr);

  ParsedEchoReply d;
  ASSERT_TRUE(ParseEchoReply(raw.data() + 20, raw.size() - 20, false, &d));
  EXPECT_EQ(d.seq, 7);
  EXPECT_EQ(d.ttl, -1);  // a datagram socket gives the TTL apart
}

TEST(IcmpReply, RefusesAnythingButAnIntactEchoReply) {
  struct Case {
    const char* what;
    void (*change)(std::vector<unsigned char>&);
  };
  const Case cases[] = {
      {"echo request", [](std::vector<unsigned char>& p) { p[20] = 8; }},
      {"destination unreachable", [](std::vector<unsigned char>& p) { p[20] = 3; }},
      {"non-zero code", [](std::vector<unsigned char>& p) { p[21] = 1; }},
      {"bad checksum", [](std::vector<unsigned char>& p) { p.back() ^= 1; }},
      {"cut ICMP header", [](std::vector<unsigned char>& p) { p.resize(26); }},
      {"IPv6 version", [](std::vector<unsigned char>& p) { p[0] = 0x65; }},
      {"header length below 20", [](std::vector<unsigned char>& p) { p[0] = 0x44; }},
      {"header length past the datagram", [](std::vector<unsigned char>& p) { p[0] = 0x4f; p.resize(50); }},
      {"not ICMP", [](std::vector<unsigned char>& p) { p[9] = 17; }},
      {"cut IP header", [](std::vector<unsigned char>& p) { p.resize(15); }},
      {"empty", [](std::vector<unsigned char>& p) { p.clear(); }}};
  for (const Case& c : cases) {
    std::vector<unsigned char> p = RawReply();
    c.change(p);
    ParsedEchoReply r;
    EXPECT_FALSE(ParseEchoReply(p.data(), p.size(), true, &r)) << c.what;
  }
}

TEST(IcmpEcho, RefusesBadTargetsWithoutSending) {
  IcmpEchoReply reply;
  EXPECT_FALSE(IcmpEcho(0, "x", 1, 100, &reply));
  EXPECT_FALSE(IcmpEcho(0xffffffffu, "x", 1, 100, &reply));
  EXPECT_EQ(reply.ttl, -1);
  EXPECT_EQ(reply.rttMs, -1);
}

}  // namespace
}  // namespace tarvolis
