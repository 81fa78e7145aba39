// ParseMdnsReply against small hand-built replies: name priorities, models, Apple flags, reverse
// pointers, compression and damaged or hostile records; proxy and spoofed replies read over
// loopback sockets by the browse and the host-name cascade's reverse step; the SSDP reply receive
// over loopback.
#include "probes/multicast_discovery.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "probes/dns_message.h"
#include "probes/engine_core.h"
#include "probes/host_names.h"
#include "probes/net_socket.h"
#include "tests/support/lab_guard.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

uint32_t Ip(const char* text) { return inet_addr(text); }

// Builds DNS messages byte by byte; names are written uncompressed unless Pointer is used.
struct Msg {
  std::vector<unsigned char> b;

  Msg(uint16_t flags, uint16_t qd, uint16_t an, uint16_t ns = 0, uint16_t ar = 0) {
    U16(0);
    U16(flags);
    U16(qd);
    U16(an);
    U16(ns);
    U16(ar);
  }
  Msg& U8(unsigned v) {
    b.push_back(static_cast<unsigned char>(v));
    return *this;
  }
  Msg& U16(unsigned v) { return U8(v >> 8).U8(v & 0xff); }
  Msg& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xffff); }
  Msg& Labels(const std::string& dotted) {  // labels without the terminating zero
    size_t start = 0;
    while (start < dotted.size()) {
      size_t dot = dotted.find('.', start);
      if (dot == std::string::npos) dot = dotted.size();
      U8(static_cast<unsigned>(dot - start));
      for (size_t i = start; i < dot; ++i) U8(static_cast<unsigned char>(dotted[i]));
      start = dot + 1;
    }
    return *this;
  }
  Msg& Name(const std::string& dotted) { return Labels(dotted).U8(0); }
  Msg& Pointer(unsigned offset) { return U16(0xC000 | offset); }
  Msg& Question(const std::string& name) { return Name(name).U16(kDnsTypePtr).U16(1); }
  // Record header for an owner written with Name; data length given, data appended by the caller.
  Msg& Header(const std::string& owner, uint16_t type, uint16_t dataLen) {
    return Name(owner).U16(type).U16(1).U32(120).U16(dataLen);
  }
  Msg& A(const std::string& owner, const char* ip) {
    Header(owner, kDnsTypeA, 4);
    const uint32_t a = Ip(ip);
    const auto* p = reinterpret_cast<const unsigned char*>(&a);
    return U8(p[0]).U8(p[1]).U8(p[2]).U8(p[3]);
  }
  Msg& Srv(const std::string& owner, const std::string& target) {
    Header(owner, kDnsTypeSrv, static_cast<uint16_t>(6 + target.size() + 2));
    return U16(0).U16(0).U16(7000).Name(target);
  }
  Msg& Ptr(const std::string& owner, const std::string& target) {
    return Header(owner, kDnsTypePtr, static_cast<uint16_t>(target.size() + 2)).Name(target);
  }
  Msg& Txt(const std::string& owner, const std::vector<std::string>& strings) {
    size_t n = 0;
    for (const auto& s : strings) n += 1 + s.size();
    Header(owner, kDnsTypeTxt, static_cast<uint16_t>(n));
    for (const auto& s : strings) {
      U8(static_cast<unsigned>(s.size()));
      for (char c : s) U8(static_cast<unsigned char>(c));
    }
    return *this;
  }
  void Parse(const char* sender) const {
    ParseMdnsReply(b.data(), static_cast<int32_t>(b.size()), sender ? Ip(sender) : 0);
  }
};

constexpr uint16_t kResponse = 0x8400;

class MdnsReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProbeEngineInit();
    ResetEngineTablesForTest();
  }
  static THostInfo Record(const char* ip) {
    THostInfo info{};
    CopyHostInfo(Ip(ip), &info);
    return info;
  }
  static bool HasRecord(const char* ip) {
    THostInfo info{};
    return CopyHostInfo(Ip(ip), &info);
  }
};

TEST_F(MdnsReplyTest, SrvInstanceWhoseTargetHasAnARecordReplacesTheAName) {
  Msg m(kResponse, 0, 2);
  m.Srv("Kitchen._airplay._tcp.local", "kitchen-2.local").A("kitchen-2.local", "192.168.1.30");
  m.Parse("192.168.1.30");
  const THostInfo r = Record("192.168.1.30");
  EXPECT_STREQ(r.name, "Kitchen");
  EXPECT_EQ(r.priority, kNameMdnsSrvWithA);
}

TEST_F(MdnsReplyTest, SrvTargetMatchIgnoresCaseAndCarriesTheModelToTheAAddress) {
  Msg m(kResponse, 0, 3);
  m.Srv("Den._airplay._tcp.local", "DEN-TV.local")
      .A("den-tv.local", "192.168.1.31")
      .Txt("Den._airplay._tcp.local", {"model=AppleTV6,2"});
  m.Parse("192.168.1.5");  // a proxy answering for the device
  EXPECT_STREQ(Record("192.168.1.31").name, "Den");
  EXPECT_STREQ(Record("192.168.1.31").info, "AppleTV6,2");
  EXPECT_STREQ(Record("192.168.1.5").info, "AppleTV6,2");
}

TEST_F(MdnsReplyTest, SrvWithoutMatchingAIsCreditedToTheSenderOnly) {
  Msg m(kResponse, 0, 1);
  m.Srv("Office Printer._ipp._tcp.local", "printer.local");
  m.Parse("192.168.1.40");
  EXPECT_STREQ(Record("192.168.1.40").name, "Office Printer");
  EXPECT_EQ(Record("192.168.1.40").priority, kNameMdnsA);

  ResetEngineTablesForTest();
  m.Parse(nullptr);
  EXPECT_EQ(HostInfoCount(), 0);
}

TEST_F(MdnsReplyTest, TxtStringsGiveFriendlyNameModelAndAppleFacts) {
  struct Case {
    const char* what;
    std::vector<std::string> strings;
    const char* name;
    const char* info;
    uint32_t flags;
    int32_t darwin;
  } cases[] = {
      {"first model wins", {"md=Chromecast", "model=Other"}, "", "Chromecast", 0, 0},
      {"rpMd after a model only flags", {"model=MacBookPro18,1", "rpMd=Mac14,2"}, "", "MacBookPro18,1", 1, 0},
      {"rpMd as first model", {"rpMd=iPhone14,2", "md=x"}, "", "iPhone14,2", 1, 0},
      {"fn= names, first wins", {"fn=Living Room", "n=Other"}, "Living Room", "", 0, 0},
      {"osxvers", {"osxvers=21", "am=AirPort"}, "", "AirPort", 1, 21},
      {"ty= model", {"ty=Brother HL-L2350DW"}, "", "Brother HL-L2350DW", 0, 0},
      {"unknown keys only", {"txtvers=1", "x=y"}, "", "", 0, 0},
  };
  for (const Case& c : cases) {
    ResetEngineTablesForTest();
    Msg m(kResponse, 0, 1);
    m.Txt("Thing._http._tcp.local", c.strings);
    m.Parse("192.168.1.50");
    const THostInfo r = Record("192.168.1.50");
    EXPECT_STREQ(r.name, c.name) << c.what;
    EXPECT_EQ(r.priority, c.name[0] ? kNameMdnsTxt : 0) << c.what;
    EXPECT_STREQ(r.info, c.info) << c.what;
    EXPECT_EQ(r.flags, c.flags) << c.what;
    EXPECT_EQ(r.darwinVersion, c.darwin) << c.what;
  }
}

TEST_F(MdnsReplyTest, ApplePointerOwnerFlagsSenderAndEveryAAddress) {
  Msg m(kResponse, 0, 2);
  m.Ptr("_companion-link._tcp.local", "Anna's iPad._companion-link._tcp.local")
      .A("annas-ipad.local", "192.168.1.61");
  m.Parse("192.168.1.60");
  EXPECT_EQ(Record("192.168.1.60").flags, kHostFlagAppleServices);
  EXPECT_EQ(Record("192.168.1.61").flags, kHostFlagAppleServices);
  EXPECT_STREQ(Record("192.168.1.60").name, "Anna's iPad");
  EXPECT_EQ(Record("192.168.1.60").priority, kNameDnsSdInstance);
}

TEST_F(MdnsReplyTest, ReversePointerNamesTheAddressOfItsOwner) {
  Msg m(kResponse, 0, 1);
  m.Ptr("20.1.168.192.in-addr.arpa", "nas-box.local");
  m.Parse("192.168.1.99");  // whoever sends it, the owner decides the address
  EXPECT_STREQ(Record("192.168.1.20").name, "nas-box");
  EXPECT_EQ(Record("192.168.1.20").priority, kNameReversePtrMulticast);
  EXPECT_FALSE(HasRecord("192.168.1.99"));

  ResetEngineTablesForTest();
  for (const char* owner : {"300.1.168.192.in-addr.arpa", "1.168.192.in-addr.arpa", "x.1.2.3.in-addr.arpa"}) {
    Msg bad(kResponse, 0, 1);
    bad.Ptr(owner, "liar.local");
    bad.Parse(nullptr);
  }
  EXPECT_EQ(HostInfoCount(), 0);
}

TEST_F(MdnsReplyTest, QueriesAndShortOrEmptyMessagesAreIgnored) {
  Msg query(0x0000, 0, 1);
  query.A("sneaky.local", "192.168.1.70");
  query.Parse("192.168.1.70");
  Msg noRecords(kResponse, 1, 0);
  noRecords.Question("_http._tcp.local");
  noRecords.Parse("192.168.1.70");
  const unsigned char tiny[11] = {0, 0, 0x84, 0, 0, 0, 0, 1, 0, 0, 0};
  ParseMdnsReply(tiny, sizeof tiny, Ip("192.168.1.70"));
  ParseMdnsReply(nullptr, 100, Ip("192.168.1.70"));
  EXPECT_EQ(HostInfoCount(), 0);
}

TEST_F(MdnsReplyTest, QuestionsAreSkippedAndCompressedNamesFollowed) {
  Msg m(kResponse, 1, 2);
  m.Question("_airplay._tcp.local");  // "_airplay" at 12, "_tcp" at 21, "local" at 26
  // SRV owner "Bedroom" + pointer to the question name; target "bedroom-tv" + pointer to "local".
  m.Labels("Bedroom").Pointer(12).U16(kDnsTypeSrv).U16(1).U32(120).U16(6 + 11 + 2);
  m.U16(0).U16(0).U16(7000).Labels("bedroom-tv").Pointer(26);
  // A owner: "bedroom-tv" + pointer to "local" again.
  m.Labels("bedroom-tv").Pointer(26).U16(kDnsTypeA).U16(1).U32(120).U16(4).U8(192).U8(168).U8(1).U8(80);
  m.Parse("192.168.1.80");
  EXPECT_STREQ(Record("192.168.1.80").name, "Bedroom");
  EXPECT_EQ(Record("192.168.1.80").priority, kNameMdnsSrvWithA);
}

TEST_F(MdnsReplyTest, DamageStopsAtTheRecordWhereItLiesAndKeepsEarlierRecords) {
  struct Case {
    const char* what;
    void (*tail)(Msg&);
  } cases[] = {
      {"data runs past the message",
       [](Msg& m) { m.Header("late.local", kDnsTypeA, 40).U8(192).U8(168); }},
      {"owner cut before its fixed fields", [](Msg& m) { m.Name("late.local").U16(kDnsTypeA).U16(1); }},
      {"pointer loop", [](Msg& m) { m.Pointer(static_cast<unsigned>(m.b.size())); }},
      {"label length 64", [](Msg& m) { m.U8(64).U8('x'); }},
      {"pointer past the end", [](Msg& m) { m.Pointer(0x3fff); }},
  };
  for (const Case& c : cases) {
    ResetEngineTablesForTest();
    Msg m(kResponse, 0, 3);
    m.A("early.local", "192.168.1.90");
    c.tail(m);
    m.A("after.local", "192.168.1.91");
    m.Parse(nullptr);
    EXPECT_STREQ(Record("192.168.1.90").name, "early") << c.what;
    EXPECT_FALSE(HasRecord("192.168.1.91")) << c.what;
  }
}

TEST_F(MdnsReplyTest, MalformedQuestionIgnoresTheWholeMessage) {
  Msg m(kResponse, 1, 1);
  m.U8(70);  // a label length no name may have
  m.A("host.local", "192.168.1.92");
  m.Parse(nullptr);
  Msg cut(kResponse, 2, 0);
  cut.Question("_http._tcp.local");
  cut.Parse(nullptr);
  EXPECT_EQ(HostInfoCount(), 0);
}

TEST_F(MdnsReplyTest, TxtStringsStayInsideTheirRecord) {
  // The TXT record claims 6 bytes; its one string claims 40, reaching into the next record.
  Msg m(kResponse, 0, 2);
  m.Header("Box._http._tcp.local", kDnsTypeTxt, 6).U8(40).U8('m').U8('d').U8('=').U8('X').U8('Y');
  m.Txt("Box._http._tcp.local", {"fn=Real Name"});
  m.Parse("192.168.1.93");
  EXPECT_STREQ(Record("192.168.1.93").info, "");
  EXPECT_STREQ(Record("192.168.1.93").name, "Real Name");
}

TEST_F(MdnsReplyTest, SrvAndPtrTargetsMustEndInsideTheirRecord) {
  // Each record claims less data than its target name takes: the name runs on past the record.
  Msg ptr(kResponse, 0, 1);
  ptr.Header("_http._tcp.local", kDnsTypePtr, 1).Name("Spoofed._http._tcp.local");
  ptr.Parse("192.168.1.95");
  Msg srv(kResponse, 0, 1);
  srv.Header("Spoofed._http._tcp.local", kDnsTypeSrv, 7).U16(0).U16(0).U16(80).Name("spoofed.local");
  srv.Parse("192.168.1.95");
  EXPECT_EQ(HostInfoCount(), 0);
}

TEST_F(MdnsReplyTest, ManyRecordsAreBoundedAndTheirEntriesCapped) {
  Msg m(kResponse, 0, 60);
  for (int i = 0; i < 30; ++i)
    m.Srv("Svc" + std::to_string(i) + "._http._tcp.local", "h" + std::to_string(i) + ".local");
  for (int i = 0; i < 30; ++i)
    m.A("h" + std::to_string(i) + ".local", ("192.168.2." + std::to_string(i + 1)).c_str());
  m.Parse(nullptr);
  // The first 24 SRV entries match their A entries (within the first 24 A entries).
  EXPECT_STREQ(Record("192.168.2.1").name, "Svc0");
  EXPECT_STREQ(Record("192.168.2.24").name, "Svc23");
  EXPECT_STREQ(Record("192.168.2.26").name, "h25");
  EXPECT_EQ(Record("192.168.2.26").priority, kNameMdnsA);
}

// ---- Replies over sockets ------------------------------------------------------------------------

// A UDP socket bound to ip:port (port 0: any); invalid when the bind fails. The address may be
// shared, as the browse shares 5353 (another test may run a browse meanwhile).
SocketFd BoundUdp(const char* ip, uint16_t port) {
  SocketFd fd = OpenInetSocket(SOCK_DGRAM);
  const int on = 1;
  setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = Ip(ip);
  a.sin_port = htons(port);
  if (fd.valid() && bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) fd.Reset();
  return fd;
}

uint16_t PortOf(const SocketFd& fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(fd.get(), reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

void SendFrom(const char* from, const Msg& m, uint32_t toIp, uint16_t toPort) {
  const SocketFd fd = BoundUdp(from, 0);
  ASSERT_TRUE(fd.valid()) << from;
  ASSERT_TRUE(SendDatagram(fd.get(), toIp, toPort, m.b.data(), m.b.size())) << from;
}

// Only loopback addresses are used, but the cascade also sends to the mDNS group and asks the
// system's resolver: these run only where nothing can leave the machine.
class MdnsSocketTest : public MdnsReplyTest {
 protected:
  void SetUp() override {
    if (!test::InLoopbackOnlyNamespace()) GTEST_SKIP() << "needs a loopback-only namespace";
    MdnsReplyTest::SetUp();
  }
};

TEST_F(MdnsSocketTest, ReceivedRepliesCountByTheirRecordsNotTheirSender) {
  const SocketFd rx = BoundUdp("127.0.0.1", 0);
  ASSERT_TRUE(rx.valid());
  const uint16_t port = PortOf(rx);
  EXPECT_FALSE(ReceiveMdnsReply(rx.get(), 0, 0)) << "nothing pending";

  Msg proxy(kResponse, 0, 1);
  proxy.Ptr("20.1.168.192.in-addr.arpa", "sleeping-mac.local");
  SendFrom("127.0.0.3", proxy, Ip("127.0.0.1"), port);
  EXPECT_TRUE(ReceiveMdnsReply(rx.get(), 500, Ip("127.0.0.7")));
  EXPECT_STREQ(Record("192.168.1.20").name, "sleeping-mac");
  EXPECT_FALSE(HasRecord("127.0.0.3")) << "the proxy itself is not named by it";

  Msg own(kResponse, 0, 1);
  own.Ptr("21.1.168.192.in-addr.arpa", "own-echo.local");
  SendFrom("127.0.0.7", own, Ip("127.0.0.1"), port);
  EXPECT_TRUE(ReceiveMdnsReply(rx.get(), 500, Ip("127.0.0.7")));
  EXPECT_FALSE(HasRecord("192.168.1.21")) << "the skipped sender is dropped";

  // A datagram longer than the 4096-byte buffer arrives cut and is dropped whole.
  Msg big(kResponse, 0, 1);
  big.Ptr("22.1.168.192.in-addr.arpa", "too-long.local");
  big.b.resize(5000, 0);
  SendFrom("127.0.0.3", big, Ip("127.0.0.1"), port);
  EXPECT_TRUE(ReceiveMdnsReply(rx.get(), 500, 0));
  EXPECT_FALSE(HasRecord("192.168.1.22"));
}

TEST_F(MdnsSocketTest, BrowseTakesAProxyAnswerForTheHostItNames) {
  // The proxy answers again and again until the browse ends, so that one answer lands while the
  // browse's socket is open however late either thread runs.
  std::atomic<bool> browsed{false};
  std::thread proxy([&browsed] {
    Msg m(kResponse, 0, 2);
    m.Ptr("30.1.168.192.in-addr.arpa", "sleeping-mac.local");
    m.Txt("Proxy._sleep-proxy._udp.local", {"fn=Proxy Box"});
    while (!browsed) {
      SendFrom("127.0.0.3", m, Ip("127.0.0.1"), kMdnsPort);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  MdnsBrowse(1200);
  browsed = true;
  proxy.join();
  EXPECT_STREQ(Record("192.168.1.30").name, "sleeping-mac");
  EXPECT_EQ(Record("192.168.1.30").priority, kNameReversePtrMulticast);
  EXPECT_STREQ(Record("127.0.0.3").name, "Proxy Box") << "the sender keeps only its own facts";
}

TEST_F(MdnsSocketTest, ReverseStepTakesTheProxyAnswerAndNotASpoofedOne) {
  const SocketFd host = BoundUdp("127.0.0.2", kMdnsPort);
  ASSERT_TRUE(host.valid());
  std::atomic<bool> resolved{false};
  std::thread responder([&host, &resolved] {
    unsigned char query[512];
    sockaddr_in asker{};
    socklen_t len = sizeof asker;
    // The query, awaited until the cascade has given up on it.
    const auto start = std::chrono::steady_clock::now();
    long n = -1;
    while (n < 0 && !resolved && test::MsSince(start) < test::kPatienceMs) {
      n = recvfrom(host.get(), query, sizeof query, 0, reinterpret_cast<sockaddr*>(&asker), &len);
      if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (n < 0) return;
    // First a third host claims names: one for another address, a friendly name of its own.
    Msg spoof(kResponse, 0, 2);
    spoof.Ptr("5.0.0.127.in-addr.arpa", "someone-else.local");
    spoof.Txt("Fake._http._tcp.local", {"fn=Impostor"});
    SendFrom("127.0.0.4", spoof, asker.sin_addr.s_addr, ntohs(asker.sin_port));
    // Then a sleep proxy answers for the asked host from its own address.
    Msg proxy(kResponse, 0, 1);
    proxy.Ptr("2.0.0.127.in-addr.arpa", "proxied-box.local");
    SendFrom("127.0.0.3", proxy, asker.sin_addr.s_addr, ntohs(asker.sin_port));
  });
  char out[256];
  const int found = ResolveHostName("127.0.0.2", out, sizeof out);
  resolved = true;
  responder.join();
  EXPECT_EQ(found, 1);
  EXPECT_STREQ(out, "proxied-box");
  EXPECT_EQ(Record("127.0.0.2").priority, kNameReversePtrMulticast);
  EXPECT_STREQ(Record("127.0.0.5").name, "someone-else");
  EXPECT_STREQ(Record("127.0.0.4").name, "Impostor");
}

TEST(MdnsQueryTest, BuildsTheOneQuestionQueryByteForByte) {
  unsigned char out[64];
  const int32_t n = BuildMdnsQuery("_hap._tcp.local", 0, out, sizeof out);
  const unsigned char expected[] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,   4, '_', 'h', 'a', 'p', 4,
                                    '_', 't', 'c', 'p', 5, 'l', 'o', 'c', 'a', 'l', 0, 0, 12, 0, 1};
  ASSERT_EQ(n, static_cast<int32_t>(sizeof expected));
  EXPECT_EQ(0, std::memcmp(out, expected, sizeof expected));

  // Unicast bit; empty and over-long parts are left out.
  const std::string longPart(64, 'x');
  const std::string name = "a.." + longPart + ".b.";
  const int32_t m = BuildMdnsQuery(name.c_str(), 1, out, sizeof out);
  const unsigned char tail[] = {1, 'a', 1, 'b', 0, 0, 12, 0x80, 0x01};
  ASSERT_EQ(m, 12 + static_cast<int32_t>(sizeof tail));
  EXPECT_EQ(0, std::memcmp(out + 12, tail, sizeof tail));

  EXPECT_EQ(BuildMdnsQuery("_hap._tcp.local", 0, out, 20), 0);
}

TEST(MdnsQueryTest, ReverseNamesRoundTrip) {
  char name[32];
  FormatReverseName(Ip("192.168.77.40"), name);
  EXPECT_STREQ(name, "40.77.168.192.in-addr.arpa");
  uint32_t ip = 0;
  ASSERT_TRUE(ParseReverseNamePrefix(name, &ip));
  EXPECT_EQ(ip, Ip("192.168.77.40"));
  for (const char* bad : {"", "1.2.3", "1.2.3.256.in-addr.arpa", "1.2.3.4x.in-addr.arpa", "0001.2.3.4"})
    EXPECT_FALSE(ParseReverseNamePrefix(bad, &ip)) << bad;
}

// Datagrams from the searched host (127.0.0.1) and another sender (127.0.0.2) over the loopback of
// the test's own namespace.
TEST(SsdpReceive, TakesWholeRepliesOfTheHostOnlyAndLowersThem) {
  if (!test::InLoopbackOnlyNamespace()) GTEST_SKIP() << "sends over loopback: only in a loopback-only namespace";
  auto bound = [](const char* address) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr(address);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << address;
    return fd;
  };
  const int receiver = bound("127.0.0.1"), host = bound("127.0.0.1"), other = bound("127.0.0.2");
  sockaddr_in to{};
  socklen_t len = sizeof to;
  ASSERT_EQ(getsockname(receiver, reinterpret_cast<sockaddr*>(&to), &len), 0);
  const struct {
    int from;
    std::string datagram;
    bool taken;
  } cases[] = {
      {host, "HTTP/1.1 200 OK\r\nLOCATION: Http://X/\r\nSERVER: Sonos/70\r\n\r\n", true},
      {other, "HTTP/1.1 200 OK\r\n\r\n", false},
      {host, std::string(2047, 'A'), true},
      {host, std::string(2048, 'A'), false},  // cut: dropped
      {host, "", false},
  };
  std::vector<char> buf(kSsdpReplyBufferSize), lower(kSsdpReplyBufferSize);
  for (const auto& c : cases) {
    ASSERT_EQ(sendto(c.from, c.datagram.data(), c.datagram.size(), 0, reinterpret_cast<sockaddr*>(&to),
                     sizeof to),
              static_cast<ssize_t>(c.datagram.size()));
    const size_t n = ReceiveSsdpReply(receiver, inet_addr("127.0.0.1"), 500, buf.data(), lower.data());
    ASSERT_EQ(n, c.taken ? c.datagram.size() : 0) << c.datagram.substr(0, 30);
    EXPECT_EQ(std::string(buf.data(), n), c.datagram.substr(0, n));
    std::string lowered = c.datagram.substr(0, n);
    for (char& ch : lowered)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    EXPECT_EQ(std::string(lower.data(), n), lowered);
  }
  EXPECT_EQ(ReceiveSsdpReply(receiver, inet_addr("127.0.0.1"), 0, buf.data(), lower.data()), 0u);
  for (int fd : {receiver, host, other}) close(fd);
}

}  // namespace
}  // namespace tarvolis
