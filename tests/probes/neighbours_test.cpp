// Neighbour table, MAC resolution and wake sweep without a network: wire parsing from bytes and
// the operations' logic against a scripted system (clock, tables, ARP answers, stimulation).
#include "probes/neighbours.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

// The result is in network byte order, as inet_pton stores it, so it can be compared directly with
// the addresses in parsed rows. A text that does not parse records a test failure, but the test
// goes on.
uint32_t Ip(const char* text) {
  in_addr a{};
  EXPECT_EQ(inet_pton(AF_INET, text, &a), 1) << text;
  return a.s_addr;
}

// ---- Netlink byte fixtures ----------------------------------------------------------------------

// Builds netlink datagrams the way the kernel lays them out: native-endian headers, attributes
// aligned to 4 bytes.
class NetlinkBytes {
 public:
  // Starts a message; returns its offset so tests can corrupt the header.
  size_t Begin(uint16_t type, uint32_t seq) {
    // Padding comes before the offset is taken, so the new header starts on a 4-byte boundary and
    // the padding is added to the previous message's length.
    Align();
    const size_t at = bytes_.size();
    nlmsghdr h{};
    h.nlmsg_type = type;
    h.nlmsg_seq = seq;
    h.nlmsg_flags = NLM_F_MULTI;
    // This must be set before the header is appended: Put ends in Close, which would otherwise
    // stretch the previous message's length over the new header.
    open_ = at;
    Put(&h, sizeof h);
    return at;
  }
  // Appends raw bytes without aligning them, then refreshes the length of the open message.
  // Callers align first where the format needs it.
  void Put(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
    Close();
  }
  void Attr(uint16_t type, const void* p, size_t n) {
    Align();
    rtattr a{};
    // The length covers the attribute header and payload but not the padding. A 6-byte hardware
    // address gives 10, and the two pad bytes come from the next Align.
    a.rta_len = static_cast<uint16_t>(sizeof a + n);
    a.rta_type = type;
    Put(&a, sizeof a);
    Put(p, n);
  }
  // Appends one whole row. With a 6-byte address it takes 16 + 12 + 8 + 10 = 46 bytes, and 48 once
  // another message follows and pads it. An empty mac leaves the NDA_LLADDR attribute out
  // altogether rather than writing one of zero length.
  void Neighbour(uint32_t seq, const char* ip, const std::vector<uint8_t>& mac, uint16_t nud,
                 int ifIndex = 2, uint8_t family = AF_INET) {
    Begin(RTM_NEWNEIGH, seq);
    ndmsg m{};
    m.ndm_family = family;
    m.ndm_ifindex = ifIndex;
    m.ndm_state = nud;
    m.ndm_type = RTN_UNICAST;
    Put(&m, sizeof m);
    const uint32_t dst = Ip(ip);
    Attr(NDA_DST, &dst, 4);
    if (!mac.empty()) Attr(NDA_LLADDR, mac.data(), mac.size());
  }
  void Done(uint32_t seq) {
    Begin(NLMSG_DONE, seq);
    const int32_t zero = 0;
    Put(&zero, 4);
  }
  // The err value is a negative errno, as the kernel sends it. The copy of the request header
  // inside nlmsgerr stays zeroed, so only the outer header carries the sequence number.
  void Error(uint32_t seq, int32_t err) {
    Begin(NLMSG_ERROR, seq);
    nlmsgerr e{};
    e.error = err;
    Put(&e, sizeof e);
  }
  // The reference points into the vector's storage, so it must be used at once: any later append
  // may move the bytes. The caller must also make sure that a whole header lies at this offset.
  nlmsghdr& Header(size_t at) { return *reinterpret_cast<nlmsghdr*>(bytes_.data() + at); }
  // Edits made through this reference do not touch nlmsg_len. The malformed cases rely on that to
  // make the buffer and the stated length disagree.
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  void Align() {
    while (bytes_.size() % 4) bytes_.push_back(0);
    // The padding counts as part of the open message, so a 46-byte row becomes 48 and the next
    // header begins exactly where the stated length ends.
    Close();
  }
  // Keeps the open message's length up to date.
  void Close() {
    // SIZE_MAX means that no message has been started. The size check matters when a test clears
    // the buffer after a message was begun: open_ is then still 0 with no bytes behind it, and
    // writing the length would go outside the vector.
    if (open_ != SIZE_MAX && bytes_.size() >= open_ + sizeof(nlmsghdr))
      Header(open_).nlmsg_len = static_cast<uint32_t>(bytes_.size() - open_);
  }
  std::vector<uint8_t> bytes_;
  size_t open_ = SIZE_MAX;
};

const std::vector<uint8_t> kMacA = {0x00, 0x11, 0x32, 0x4a, 0x77, 0x30};
const std::vector<uint8_t> kMacB = {0xb8, 0x27, 0xeb, 0x5c, 0x77, 0x31};

TEST(NeighbourDump, ParsesRowsOfItsSequenceUntilDone) {
  NetlinkBytes nl;
  nl.Neighbour(7, "192.168.77.30", kMacA, NUD_REACHABLE, 2);
  nl.Neighbour(6, "192.168.77.99", kMacB, NUD_REACHABLE);  // another request's answer
  nl.Neighbour(7, "192.168.77.31", kMacB, NUD_STALE, 3);
  nl.Neighbour(7, "192.168.77.32", {}, NUD_INCOMPLETE);  // no hardware address yet
  nl.Done(7);
  std::vector<NeighbourRow> rows;
  // Four rows go in and three come out: the one with sequence 6 is passed over without ending the
  // parse, and the row without a hardware address is kept with length 0.
  ASSERT_EQ(ParseNeighbourDump(nl.bytes().data(), nl.bytes().size(), 7, &rows), NetlinkParse::kDone);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].ip, Ip("192.168.77.30"));
  EXPECT_EQ(rows[0].ifIndex, 2u);
  EXPECT_EQ(rows[0].nud, NUD_REACHABLE);
  EXPECT_EQ(rows[0].macLen, 6u);
  EXPECT_EQ(0, std::memcmp(rows[0].mac, kMacA.data(), 6));
  EXPECT_EQ(rows[1].ip, Ip("192.168.77.31"));
  EXPECT_EQ(rows[1].ifIndex, 3u);
  EXPECT_EQ(rows[1].family, AF_INET);
  EXPECT_EQ(rows[2].macLen, 0u);
}

// A dump may span several datagrams, so a datagram that ends cleanly without NLMSG_DONE still
// delivers its rows and returns kMore instead of an error.
TEST(NeighbourDump, DumpWithoutDoneAsksForMore) {
  NetlinkBytes nl;
  nl.Neighbour(1, "192.168.77.30", kMacA, NUD_REACHABLE);
  std::vector<NeighbourRow> rows;
  EXPECT_EQ(ParseNeighbourDump(nl.bytes().data(), nl.bytes().size(), 1, &rows), NetlinkParse::kMore);
  EXPECT_EQ(rows.size(), 1u);
}

TEST(NeighbourDump, LongHardwareAddressIsCutToTheRowButKeepsItsLength) {
  NetlinkBytes nl;
  std::vector<uint8_t> longMac(20, 0xab);
  nl.Neighbour(1, "10.0.0.2", longMac, NUD_REACHABLE);
  std::vector<NeighbourRow> rows;
  ParseNeighbourDump(nl.bytes().data(), nl.bytes().size(), 1, &rows);
  ASSERT_EQ(rows.size(), 1u);
  // macLen is the length on the wire, not the number of bytes stored. Code that copies out of mac
  // must bound itself by the array size and not by macLen.
  EXPECT_EQ(rows[0].macLen, 20u);
  EXPECT_EQ(rows[0].mac[7], 0xab);
}

// Each corruption must stop the parse without reading past the datagram.
TEST(NeighbourDump, MalformedDatagramsAreErrors) {
  struct Case {
    const char* what;
    void (*corrupt)(NetlinkBytes&);
  };
  // Each case damages a fresh one-row datagram of 46 bytes: header at 0, ndmsg at 16, NDA_DST at
  // 28 and NDA_LLADDR at 36.
  const Case cases[] = {
      {"message longer than the datagram",
       [](NetlinkBytes& nl) { nl.Header(0).nlmsg_len += 64; }},
      {"message shorter than its header", [](NetlinkBytes& nl) { nl.Header(0).nlmsg_len = 8; }},
      {"datagram cut inside the header", [](NetlinkBytes& nl) { nl.bytes().resize(10); }},
      {"attribute longer than the message",
       [](NetlinkBytes& nl) {
         // First attribute sits behind nlmsghdr (16) and ndmsg (12).
         reinterpret_cast<rtattr*>(nl.bytes().data() + 28)->rta_len = 200;
       }},
      {"attribute shorter than its header",
       [](NetlinkBytes& nl) { reinterpret_cast<rtattr*>(nl.bytes().data() + 28)->rta_len = 2; }},
      {"message cut inside ndmsg",
       [](NetlinkBytes& nl) {
         // The buffer and the header are both set to 22 bytes, so they agree with each other. The
         // length checks on the message pass, and only the check that a whole ndmsg fits can catch
         // this case.
         nl.bytes().resize(16 + 6);
         nl.Header(0).nlmsg_len = 22;
       }},
      {"error answer", [](NetlinkBytes& nl) {
         // The row has to go first, since a valid row ahead of the error would be parsed and the
         // check for no rows would fail.
         nl.bytes().clear();
         nl.Error(1, -EPERM);
       }}};
  for (const Case& c : cases) {
    NetlinkBytes nl;
    nl.Neighbour(1, "192.168.77.30", kMacA, NUD_REACHABLE);
    c.corrupt(nl);
    std::vector<NeighbourRow> rows;
    EXPECT_EQ(ParseNeighbourDump(nl.bytes().data(), nl.bytes().size(), 1, &rows), NetlinkParse::kError)
        << c.what;
    // A damaged message must not leave a half-filled row behind, even where its destination
    // attribute was read before the fault was met.
    EXPECT_TRUE(rows.empty()) << c.what;
  }
}

// The second message is whole in memory but its end lies past the datagram's length: it must
// not be read.
TEST(NeighbourDump, MessageRunningPastTheDatagramIsNotRead) {
  NetlinkBytes nl;
  nl.Neighbour(1, "192.168.77.30", kMacA, NUD_REACHABLE);
  nl.Neighbour(1, "192.168.77.31", kMacB, NUD_REACHABLE);
  std::vector<NeighbourRow> rows;
  // The buffer holds 48 + 46 = 94 bytes and the parser is told 90, so the second message has 42
  // bytes left against a stated 46. The row parsed before it stays in the output although the
  // result is an error.
  EXPECT_EQ(ParseNeighbourDump(nl.bytes().data(), nl.bytes().size() - 4, 1, &rows), NetlinkParse::kError);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].ip, Ip("192.168.77.30"));
}

// The IPv6 row carries a 16-byte destination and a valid hardware address. It is dropped without
// ending the dump, so the parse still reaches NLMSG_DONE.
TEST(NeighbourDump, RowsWithoutAnIpv4DestinationAreSkipped) {
  NetlinkBytes nl;
  nl.Begin(RTM_NEWNEIGH, 1);
  ndmsg m{};
  m.ndm_family = AF_INET6;
  m.ndm_state = NUD_REACHABLE;
  nl.Put(&m, sizeof m);
  const uint8_t v6[16] = {0xfe, 0x80};
  nl.Attr(NDA_DST, v6, sizeof v6);
  nl.Attr(NDA_LLADDR, kMacA.data(), 6);
  nl.Done(1);
  std::vector<NeighbourRow> rows;
  EXPECT_EQ(ParseNeighbourDump(nl.bytes().data(), nl.bytes().size(), 1, &rows), NetlinkParse::kDone);
  EXPECT_TRUE(rows.empty());
}

TEST(RouteReply, GivesTheOutputInterface) {
  // Builds a route reply of 52 bytes, or 44 without RTA_OIF. It is returned by value, so each
  // check below can alter its own copy.
  auto route = [](uint32_t seq, bool withOif) {
    NetlinkBytes nl;
    nl.Begin(RTM_NEWROUTE, seq);
    rtmsg m{};
    m.rtm_family = AF_INET;
    m.rtm_dst_len = 32;
    nl.Put(&m, sizeof m);
    const uint32_t dst = Ip("9.9.9.9"), gw = Ip("192.168.77.1"), oif = 5;
    nl.Attr(RTA_DST, &dst, 4);
    nl.Attr(RTA_GATEWAY, &gw, 4);
    if (withOif) nl.Attr(RTA_OIF, &oif, 4);
    return nl;
  };
  NetlinkBytes good = route(4, true);
  EXPECT_EQ(ParseRouteOutputInterface(good.bytes().data(), good.bytes().size(), 4), 5u);
  // Zero stands for an unknown interface. A reply to another request gives it just as a missing
  // attribute, a cut datagram or an error answer does.
  EXPECT_EQ(ParseRouteOutputInterface(good.bytes().data(), good.bytes().size(), 3), 0u);
  NetlinkBytes noOif = route(4, false);
  EXPECT_EQ(ParseRouteOutputInterface(noOif.bytes().data(), noOif.bytes().size(), 4), 0u);
  NetlinkBytes cut = route(4, true);
  // The stated length stays 52 while only 50 bytes remain. The cut falls inside the value of
  // RTA_OIF, so reading the interface would run past the end.
  cut.bytes().resize(cut.bytes().size() - 2);
  EXPECT_EQ(ParseRouteOutputInterface(cut.bytes().data(), cut.bytes().size(), 4), 0u);
  NetlinkBytes error;
  error.Error(4, -ENETUNREACH);
  EXPECT_EQ(ParseRouteOutputInterface(error.bytes().data(), error.bytes().size(), 4), 0u);
}

TEST(NeighbourStateOfNud, MapsKernelStates) {
  const struct {
    uint16_t nud;
    int state;
  } cases[] = {{NUD_REACHABLE, 2}, {NUD_STALE, 1},    {NUD_DELAY, 1},      {NUD_PROBE, 1},
               {NUD_PERMANENT, 1}, {NUD_NOARP, 0},    {NUD_INCOMPLETE, 0}, {NUD_FAILED, 0},
               {NUD_NONE, 0},      {0x4000, 0}};
  // Only NUD_REACHABLE gives 2. Entries that have an address but no current confirmation give 1,
  // as does NUD_PERMANENT, and states without a usable address give 0. The last case, 0x4000,
  // shows that an unknown bit also falls to 0.
  for (const auto& c : cases) EXPECT_EQ(NeighbourStateOfNud(c.nud), c.state) << c.nud;
}

TEST(IsDeviceMac, RefusesZeroGroupAndShortAddresses) {
  const struct {
    std::vector<uint8_t> mac;
    bool device;
  } cases[] = {{{0x00, 0x11, 0x32, 0x4a, 0x77, 0x30}, true},
               {{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}, true},  // locally administered is fine
               {{0, 0, 0, 0, 0, 0}, false},
               {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, false},  // broadcast
               {{0x01, 0x00, 0x5e, 0x00, 0x00, 0xfb}, false},  // multicast
               {{0x00, 0x11, 0x32, 0x4a, 0x77}, false}};
  // The lowest bit of the first byte marks a group address: 0x01 and 0xff have it set, while 0x02
  // does not, so a locally administered address passes. The last case fails on its length of five
  // alone.
  for (const auto& c : cases)
    EXPECT_EQ(IsDeviceMac(c.mac.data(), static_cast<uint32_t>(c.mac.size())), c.device)
        << static_cast<int>(c.mac[0]) << " len " << c.mac.size();
}

// ---- /proc/net/arp ------------------------------------------------------------------------------

constexpr const char* kProcNetArp =
    "IP address       HW type     Flags       HW address            Mask     Device\n"
    "192.168.77.1     0x1         0x2         38:10:d5:77:00:01     *        eth0\n"
    "192.168.77.30    0x1         0x6         00:11:32:4a:77:30     *        eth0\n"
    "192.168.77.38    0x1         0x0         00:00:00:00:00:00     *        eth0\n"
    "10.1.2.3         0x1         0x2         B8:27:EB:5C:77:31     *        wlan0\r\n"
    "192.168.77.40    0x1         0x2         00:11:32:4a:77        *        eth0\n"
    "192.168.77.41    0x1         0x2         00:11:32:4a:77:3z     *        eth0\n"
    "192.168.77.42    0x1         0x2         00:11:32:4a:77:301    *        eth0\n"
    "192.168.77.300   0x1         0x2         00:11:32:4a:77:30     *        eth0\n"
    "192.168.77.43    0x1         2           00:11:32:4a:77:30     *        eth0\n"
    "192.168.77.44    0x1         0x2         00:11:32:4a:77:30     *\n"
    "192.168.77.45    0x1         0x2         00:11:32:4a:77:30     *        eth0 extra\n"
    "\n"
    "192.168.77.46    0x20        0x2         80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03:00:01:23:45 * ib0";

// Stands in for the system's name lookup. A name it does not know gives 0, and the parser keeps
// such a row, as the ib0 line shows.
uint32_t FakeIndex(const std::string& name) {
  if (name == "eth0") return 2;
  if (name == "wlan0") return 3;
  return 0;
}

TEST(ProcNetArp, ParsesRowsAndSkipsMalformedLines) {
  const std::vector<ArpRow> rows = ParseProcNetArp(kProcNetArp, FakeIndex);
  // Seven lines are dropped: a non-hex digit, a three-digit octet, the address ending in 300,
  // flags without 0x, a missing device, an extra field and the blank line. The last row has no
  // newline at its end and is still read.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].ip, Ip("192.168.77.1"));
  EXPECT_EQ(rows[0].type, kArpTypeDynamic);
  EXPECT_EQ(rows[0].ifIndex, 2u);
  EXPECT_EQ(rows[0].macLen, 6u);
  EXPECT_EQ(rows[0].mac[0], 0x38);
  EXPECT_EQ(rows[0].mac[5], 0x01);
  // Flags 0x6 combine ATF_COM (0x2) with ATF_PERM (0x4), which makes the row static. The 0x2 alone
  // in the first row makes it dynamic.
  EXPECT_EQ(rows[1].type, kArpTypeStatic);
  EXPECT_EQ(rows[2].type, kArpTypeInvalid);  // incomplete: no ATF_COM
  EXPECT_EQ(rows[3].ip, Ip("10.1.2.3"));     // upper-case hex and a CR at the end
  EXPECT_EQ(rows[3].ifIndex, 3u);
  EXPECT_EQ(rows[3].mac[0], 0xb8);
  EXPECT_EQ(rows[4].ip, Ip("192.168.77.40"));
  EXPECT_EQ(rows[4].macLen, 5u);   // short addresses are kept and refused by the lookups
  EXPECT_EQ(rows[5].macLen, 20u);  // an InfiniBand address
  EXPECT_EQ(rows[5].ifIndex, 0u);
}

TEST(ProcNetArp, EmptyAndHeaderOnlyTextsGiveNoRows) {
  EXPECT_TRUE(ParseProcNetArp("", FakeIndex).empty());
  EXPECT_TRUE(ParseProcNetArp("IP address HW type Flags HW address Mask Device\n", FakeIndex).empty());
}

TEST(WakeSweepPlan, ClampsHostsAndRounds) {
  const struct {
    int first, last, rounds;
    WakeSweepPlan want;
  } cases[] = {{1, 254, 2, {1, 254, 2}},  {0, 300, 0, {1, 254, 1}}, {-5, 254, -1, {1, 254, 1}},
               {30, 39, 3, {30, 39, 3}},  {200, 100, 1, {200, 100, 1}}};
  for (const auto& c : cases) {
    const WakeSweepPlan p = ClampWakeSweep(c.first, c.last, c.rounds);
    EXPECT_EQ(p.first, c.want.first) << c.first;
    EXPECT_EQ(p.last, c.want.last) << c.last;
    EXPECT_EQ(p.rounds, c.want.rounds) << c.rounds;
  }
}

// ---- The operations against a scripted system ---------------------------------------------------

constexpr uint32_t kEth = 2;
constexpr uint32_t kWlan = 3;

NeighbourRow Row(const char* ip, const std::vector<uint8_t>& mac, uint16_t nud, uint32_t ifIndex = kEth) {
  NeighbourRow r;
  r.family = AF_INET;
  r.ip = Ip(ip);
  r.ifIndex = ifIndex;
  // The full length is kept even where the copy below is cut to the array, which is the same
  // contract the dump parser has.
  r.macLen = static_cast<uint32_t>(mac.size());
  std::copy_n(mac.begin(), std::min(mac.size(), sizeof r.mac), r.mac);  // also for no address
  r.nud = nud;
  return r;
}

ArpRow Arp(const char* ip, const std::vector<uint8_t>& mac, uint32_t type, uint32_t ifIndex = kEth) {
  ArpRow r;
  r.ip = Ip(ip);
  r.ifIndex = ifIndex;
  r.macLen = static_cast<uint32_t>(mac.size());
  std::copy_n(mac.begin(), std::min(mac.size(), sizeof r.mac), r.mac);
  r.type = type;
  return r;
}

class FakeSystem : public NeighbourSystem {
 public:
  uint64_t NowMs() override { return now.load(); }
  void SleepMs(int ms) override {
    log.push_back("sleep " + std::to_string(ms));
    // Time passes only on the scripted clock, so pauses cost no real time. The hook runs after the
    // clock has moved and can change the tables as if an answer had come in during the pause.
    now += static_cast<uint64_t>(ms > 0 ? ms : 0);
    if (onSleep) onSleep();
  }
  bool NeighbourApiPresent() override {
    ++apiLookups;
    return api;
  }
  bool ReadNeighbours(std::vector<NeighbourRow>* rows) override {
    ++neighbourReads;
    *rows = neighbours;
    // The rows are handed over even when the read is reported as failed, so a caller that ignores
    // the result would use them and fail its test.
    return neighboursReadable;
  }
  bool ReadArpTable(std::vector<ArpRow>* rows) override {
    ++arpReads;
    *rows = arp;
    return arpReadable;
  }
  uint32_t LocalIp() override { return local; }
  // Only the local address belongs to an interface here. Setting addressIf to 0 makes the engine
  // fall back to RouteInterface.
  uint32_t InterfaceOfAddress(uint32_t ip) override { return ip == local ? addressIf : 0; }
  uint32_t RouteInterface() override {
    ++routeLookups;
    return routeIf;
  }
  bool SendArp(uint32_t, unsigned char mac[6]) override {
    log.push_back("arp");
    // The hook runs before the answer is looked at, so it can change both the tables and the
    // answer of this very call.
    if (onArp) onArp();
    // An empty arpAnswer plays a silent host and leaves mac untouched. Any other value must hold
    // at least six bytes, as the copy below takes exactly six.
    if (arpAnswer.empty()) return false;
    std::memcpy(mac, arpAnswer.data(), 6);
    return true;
  }
  void Stimulate(uint32_t) override { log.push_back("stimulate"); }
  bool Echo(uint32_t) override {
    log.push_back("echo");
    if (onEcho) onEcho();
    return echoAnswers;
  }

  std::atomic<uint64_t> now{10000};
  bool api = true;
  bool neighboursReadable = true;
  bool arpReadable = true;
  std::vector<NeighbourRow> neighbours;
  std::vector<ArpRow> arp;
  // The subnet filter works from this address: rows in 192.168.77.x count as local and those in
  // 192.168.78.x do not.
  uint32_t local = Ip("192.168.77.10");
  uint32_t addressIf = kEth;
  uint32_t routeIf = 0;
  std::vector<uint8_t> arpAnswer;
  bool echoAnswers = false;
  std::function<void()> onSleep, onArp, onEcho;
  std::vector<std::string> log;
  std::atomic<int> apiLookups{0}, neighbourReads{0}, arpReads{0}, routeLookups{0};
};

class NeighbourOps : public testing::Test {
 protected:
  void SetUp() override {
    DisableNeighbourApiForTest(false);
    // The system is installed process-wide while sys is new for each test. Tests count table reads
    // from zero, so no cached copy from an earlier test may survive into this one.
    SetNeighbourSystemForTest(&sys);
  }
  void TearDown() override {
    DisableNeighbourApiForTest(false);
    // The engine must let go of the pointer here, because sys is destroyed with the fixture right
    // after TearDown.
    SetNeighbourSystemForTest(nullptr);
  }
  std::string Mac(const char* ip) {
    // The buffer starts with text so that a failed lookup has to clear it. A lookup that fails but
    // leaves it alone returns "not cleared", which matches no expectation.
    char out[32] = "junk";
    return ArpCacheMac(ip, out) ? out : (out[0] ? "not cleared" : "");
  }
  FakeSystem sys;
};

TEST_F(NeighbourOps, ArpTableIsReadAgainOnlyAfter800Ms) {
  sys.arp = {Arp("192.168.77.30", kMacA, kArpTypeDynamic)};
  EXPECT_EQ(Mac("192.168.77.30"), "00:11:32:4A:77:30");
  EXPECT_EQ(sys.arpReads, 1);
  sys.arp.clear();
  // The copy is 799 ms old here and still served, although the table is already empty. One more
  // millisecond makes it 800, and that age already causes a new read.
  sys.now += 799;
  EXPECT_EQ(Mac("192.168.77.30"), "00:11:32:4A:77:30");  // the copy
  EXPECT_EQ(sys.arpReads, 1);
  sys.now += 1;
  EXPECT_EQ(Mac("192.168.77.30"), "");
  EXPECT_EQ(sys.arpReads, 2);
  // The clock has not moved since the last read, so the third read shows that the argument 1
  // forces a refresh whatever the age of the copy.
  RefreshArpCache(1);
  EXPECT_EQ(sys.arpReads, 3);
}

TEST_F(NeighbourOps, UnreadableArpTableLeavesNothingToFind) {
  sys.arp = {Arp("192.168.77.30", kMacA, kArpTypeDynamic)};
  EXPECT_EQ(Mac("192.168.77.30"), "00:11:32:4A:77:30");
  // The scripted table still holds the row and only the read fails. Neither that row nor the older
  // copy may be served afterwards.
  sys.arpReadable = false;
  RefreshArpCache(1);
  EXPECT_EQ(Mac("192.168.77.30"), "");
}

TEST_F(NeighbourOps, BestInterfaceIsKeptFor3000MsUnlessUnknown) {
  EXPECT_EQ(GetBestIfIndex(), static_cast<int>(kEth));
  sys.addressIf = kWlan;
  // At 2999 ms the kept index still hides the change to the other interface, and at exactly 3000
  // ms it is looked up again.
  sys.now += 2999;
  EXPECT_EQ(GetBestIfIndex(), static_cast<int>(kEth));
  sys.now += 1;
  EXPECT_EQ(GetBestIfIndex(), static_cast<int>(kWlan));

  // No interface holds the local address: the route decides; an unknown index is not kept.
  sys.now += 5000;
  sys.addressIf = 0;
  sys.routeIf = 0;
  EXPECT_EQ(GetBestIfIndex(), 0);
  sys.routeIf = 7;
  EXPECT_EQ(GetBestIfIndex(), 7);
  // Both calls happen at the same clock time. Had the first result, 0, been kept, the second call
  // would have returned it and the route would have been asked once.
  EXPECT_EQ(sys.routeLookups, 2);
}

TEST_F(NeighbourOps, ArpCacheMacTakesTheFirstUsableRowOfTheBestInterface) {
  // The first four rows fall out in turn: other interface, zero address, invalid type, five-byte
  // address. The static row is the first that remains and wins over the dynamic one behind it, so
  // static rows count as usable and table order decides.
  sys.arp = {Arp("192.168.77.30", kMacB, kArpTypeDynamic, kWlan),
             Arp("192.168.77.30", {0, 0, 0, 0, 0, 0}, kArpTypeDynamic),
             Arp("192.168.77.30", kMacB, kArpTypeInvalid),
             Arp("192.168.77.30", {0x00, 0x11, 0x32, 0x4a, 0x77}, kArpTypeDynamic),
             Arp("192.168.77.30", kMacA, kArpTypeStatic),
             Arp("192.168.77.30", kMacB, kArpTypeDynamic)};
  EXPECT_EQ(Mac("192.168.77.30"), "00:11:32:4A:77:30");
  EXPECT_EQ(Mac("192.168.77.31"), "");
  EXPECT_EQ(Mac("not an address"), "");
  EXPECT_EQ(Mac(nullptr), "");
}

TEST_F(NeighbourOps, NeighbourStateWithAndWithoutTheNeighbourApi) {
  sys.neighbours = {Row("192.168.77.30", kMacA, NUD_REACHABLE),
                    Row("192.168.77.31", kMacB, NUD_PERMANENT),
                    Row("192.168.77.32", kMacB, NUD_REACHABLE, kWlan),  // other interface
                    Row("192.168.77.33", {}, NUD_INCOMPLETE),
                    Row("192.168.77.255", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, NUD_NOARP)};
  sys.arp = {Arp("192.168.77.31", kMacB, kArpTypeStatic)};
  EXPECT_EQ(HasNeighbourApi(), 1);
  // The ARP table holds only the .31 row, so .30 drops from 2 to 0 without the API. The static .31
  // row gives 1 through NUD_PERMANENT but 2 through the ARP table, unlike EnumNeighbours, which
  // reports static ARP rows as 1.
  const struct {
    const char* ip;
    int withApi;
    int withoutApi;
  } cases[] = {{"192.168.77.30", 2, 0}, {"192.168.77.31", 1, 2}, {"192.168.77.32", 0, 0},
               {"192.168.77.33", 0, 0}, {"192.168.77.255", 0, 0}, {"192.168.77.34", 0, 0},
               {"bad", 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(NeighbourState(c.ip), c.withApi) << c.ip;
  DisableNeighbourApiForTest(true);
  EXPECT_EQ(HasNeighbourApi(), 0);
  for (const auto& c : cases) EXPECT_EQ(NeighbourState(c.ip), c.withoutApi) << c.ip;
  // The presence check is made once and its answer kept. Disabling the API overrides that answer
  // without asking the system again.
  EXPECT_EQ(sys.apiLookups, 1);  // looked up once per run
}

TEST_F(NeighbourOps, FailedNeighbourReadGivesNoState) {
  sys.neighbours = {Row("192.168.77.30", kMacA, NUD_REACHABLE)};
  sys.neighboursReadable = false;
  EXPECT_EQ(NeighbourState("192.168.77.30"), 0);
}

// ---- ResolveMac ---------------------------------------------------------------------------------

std::string Resolve(const char* ip, int tries, int gap, int* result) {
  char out[32] = "junk";
  *result = ResolveMac(ip, out, tries, gap);
  return out;
}

using Log = std::vector<std::string>;

TEST_F(NeighbourOps, ReachableNeighbourResolvesFromTheTableWithoutAsking) {
  sys.neighbours = {Row("192.168.77.30", kMacA, NUD_REACHABLE)};
  sys.arp = {Arp("192.168.77.30", kMacA, kArpTypeDynamic)};
  int r = 0;
  EXPECT_EQ(Resolve("192.168.77.30", 2, 300, &r), "00:11:32:4A:77:30");
  EXPECT_EQ(r, 1);
  EXPECT_EQ(sys.log, Log{});
}

TEST_F(NeighbourOps, AbsentHostCostsTwoQueriesAndOneStimulatedPause) {
  int r = 1;
  EXPECT_EQ(Resolve("192.168.77.38", 2, 300, &r), "");
  EXPECT_EQ(r, 0);
  // The pause sits between attempts only: after the last query nothing is stimulated and no time
  // is spent, so two tries cost 300 ms.
  EXPECT_EQ(sys.log, (Log{"arp", "stimulate", "sleep 300", "arp"}));
}

TEST_F(NeighbourOps, TriesBelowOneMakeOneQueryWithoutStimulation) {
  for (int tries : {0, -3}) {
    sys.log.clear();
    int r = 1;
    Resolve("192.168.77.38", tries, 300, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(sys.log, Log{"arp"}) << tries;
  }
}

TEST_F(NeighbourOps, AnswerAfterTheStimulatedPauseIsTakenFromTheTable) {
  // The host becomes known during the pause. The tables are looked at again before the second
  // query, which is why the log ends with the sleep.
  sys.onSleep = [this] {
    sys.neighbours = {Row("192.168.77.30", kMacA, NUD_REACHABLE)};
    sys.arp = {Arp("192.168.77.30", kMacA, kArpTypeDynamic)};
  };
  int r = 0;
  EXPECT_EQ(Resolve("192.168.77.30", 2, 300, &r), "00:11:32:4A:77:30");
  EXPECT_EQ(r, 1);
  EXPECT_EQ(sys.log, (Log{"arp", "stimulate", "sleep 300"}));
}

TEST_F(NeighbourOps, ZeroAndGroupAnswersAreRefused) {
  for (const std::vector<uint8_t>& answer :
       {std::vector<uint8_t>{0, 0, 0, 0, 0, 0}, std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}}) {
    // SendArp reports success for both addresses, so it is ResolveMac that has to refuse them. It
    // must also leave the output empty instead of showing the refused address.
    sys.arpAnswer = answer;
    int r = 1;
    EXPECT_EQ(Resolve("192.168.77.30", 1, 300, &r), "");
    EXPECT_EQ(r, 0);
  }
  sys.arpAnswer = kMacB;
  int r = 0;
  EXPECT_EQ(Resolve("192.168.77.30", 1, 300, &r), "B8:27:EB:5C:77:31");
  EXPECT_EQ(r, 1);
}

// A stale entry: stimulation, 600 ms, the echo, then the queries; an answer while the entry is
// still stale does not count, the next attempt's does once the entry is confirmed.
TEST_F(NeighbourOps, StaleEntryTakesTheStimulationPathFirst) {
  sys.neighbours = {Row("192.168.77.33", kMacA, NUD_STALE)};
  sys.arpAnswer = kMacA;
  int arpCalls = 0;
  // The hook runs inside SendArp, before it returns. The first answer therefore meets a stale
  // entry and is passed over, while the second arrives when the entry is already reachable.
  sys.onArp = [&] {
    if (++arpCalls == 2) sys.neighbours = {Row("192.168.77.33", kMacA, NUD_REACHABLE)};
  };
  int r = 0;
  EXPECT_EQ(Resolve("192.168.77.33", 2, 300, &r), "00:11:32:4A:77:30");
  EXPECT_EQ(r, 1);
  EXPECT_EQ(sys.log, (Log{"stimulate", "sleep 600", "echo", "arp", "stimulate", "sleep 300", "arp"}));
}

TEST_F(NeighbourOps, StaleEntryAnsweringTheEchoResolvesFromTheTable) {
  sys.neighbours = {Row("192.168.77.33", kMacA, NUD_STALE)};
  sys.echoAnswers = true;
  // The neighbour entry stays stale throughout. The answered echo together with the ARP row is
  // enough, so no ARP query is sent.
  sys.onEcho = [this] { sys.arp = {Arp("192.168.77.33", kMacA, kArpTypeDynamic)}; };
  int r = 0;
  EXPECT_EQ(Resolve("192.168.77.33", 2, 300, &r), "00:11:32:4A:77:30");
  EXPECT_EQ(r, 1);
  EXPECT_EQ(sys.log, (Log{"stimulate", "sleep 600", "echo"}));
}

TEST_F(NeighbourOps, UnparsableAddressResolvesNothingAndSendsNothing) {
  int r = 1;
  // Three parts do not make a dotted address for inet_pton. The call must end before any
  // stimulation or pause, and the output is cleared all the same.
  EXPECT_EQ(Resolve("192.168.77", 2, 300, &r), "");
  EXPECT_EQ(r, 0);
  EXPECT_EQ(Resolve(nullptr, 2, 300, &r), "");
  EXPECT_EQ(sys.log, Log{});
  EXPECT_EQ(ResolveMac("192.168.77.30", nullptr, 2, 300), 0);
}

// ---- EnumNeighbours -----------------------------------------------------------------------------

struct Seen {
  std::string ip, mac;
  int state;
  bool operator==(const Seen&) const = default;
};
// The callback receives no context argument, so the results have to pass through a variable at
// namespace scope. It has no lock, so only one enumeration at a time may collect into it.
std::vector<Seen> seen;
void Collect(const char* ip, const char* mac, int state) { seen.push_back({ip, mac, state}); }

std::vector<Seen> Enumerate() {
  // Clearing first keeps the results of earlier calls out, which matters where one test enumerates
  // several times.
  seen.clear();
  EnumNeighbours(Collect);
  return seen;
}

TEST_F(NeighbourOps, EnumeratesOnlyDevicesOfTheLocalSubnetAndInterface) {
  // Only the first two rows pass. The others fail on a failed state, a zero address, a broadcast
  // hardware address, the subnet's broadcast IP despite a valid hardware address, a multicast
  // group, a foreign subnet and another interface.
  sys.neighbours = {Row("192.168.77.1", {0x38, 0x10, 0xd5, 0x77, 0x00, 0x01}, NUD_REACHABLE),
                    Row("192.168.77.30", kMacA, NUD_STALE),
                    Row("192.168.77.31", kMacB, NUD_FAILED),
                    Row("192.168.77.32", {0, 0, 0, 0, 0, 0}, NUD_REACHABLE),
                    Row("192.168.77.255", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, NUD_NOARP),
                    Row("192.168.77.255", kMacA, NUD_PERMANENT),
                    Row("224.0.0.251", {0x01, 0x00, 0x5e, 0x00, 0x00, 0xfb}, NUD_NOARP),
                    Row("192.168.78.5", kMacB, NUD_REACHABLE),
                    Row("192.168.77.40", kMacB, NUD_REACHABLE, kWlan)};
  EXPECT_EQ(Enumerate(), (std::vector<Seen>{{"192.168.77.1", "38:10:D5:77:00:01", 2},
                                            {"192.168.77.30", "00:11:32:4A:77:30", 1}}));
  // The neighbour dump gave devices, so the ARP table was not needed. The fallback starts only
  // when the API is absent, fails or returns nothing.
  EXPECT_EQ(sys.arpReads, 0);
}

TEST_F(NeighbourOps, WithoutLocalAddressEverySubnetIsEnumerated) {
  // Without a local address there is no subnet to compare with, so rows from 10.0.0.x are reported
  // next to those from 192.168.77.x.
  sys.local = 0;
  sys.routeIf = kEth;
  sys.neighbours = {Row("192.168.77.30", kMacA, NUD_REACHABLE), Row("10.0.0.9", kMacB, NUD_DELAY)};
  EXPECT_EQ(Enumerate(), (std::vector<Seen>{{"192.168.77.30", "00:11:32:4A:77:30", 2},
                                            {"10.0.0.9", "B8:27:EB:5C:77:31", 1}}));
  char local[16] = "junk";
  GetLocalIpString(local);
  EXPECT_STREQ(local, "");
}

TEST_F(NeighbourOps, ArpTableFallbackReportsStaticRowsAsOther) {
  sys.arp = {Arp("192.168.77.30", kMacA, kArpTypeStatic), Arp("192.168.77.31", kMacB, kArpTypeDynamic),
             Arp("192.168.77.32", kMacB, kArpTypeOther), Arp("192.168.77.33", kMacB, kArpTypeInvalid),
             Arp("192.168.78.34", kMacB, kArpTypeDynamic)};
  const std::vector<Seen> want = {{"192.168.77.30", "00:11:32:4A:77:30", 1},
                                  {"192.168.77.31", "B8:27:EB:5C:77:31", 2},
                                  {"192.168.77.32", "B8:27:EB:5C:77:31", 2}};
  // Without the API, with a failing dump and with an empty one.
  DisableNeighbourApiForTest(true);
  EXPECT_EQ(Enumerate(), want);
  DisableNeighbourApiForTest(false);
  sys.neighboursReadable = false;
  EXPECT_EQ(Enumerate(), want);
  sys.neighboursReadable = true;
  EXPECT_EQ(Enumerate(), want);
  // The clock stands still over the three enumerations, so a cached copy would have been fresh
  // enough for the second and third. Three reads show that the fallback bypasses it.
  EXPECT_EQ(sys.arpReads, 3);  // the fallback always re-reads
}

// The application's callback takes its own mutex; another thread holding that mutex may be
// waiting in a lookup. The callback must therefore run with no engine lock held.
TEST_F(NeighbourOps, CallbackRunsWithoutTheArpTableLock) {
  DisableNeighbourApiForTest(true);
  sys.arp = {Arp("192.168.77.30", kMacA, kArpTypeDynamic)};
  // EnumNeighbours is given a lambda without captures, so what it shares with the test has to be
  // static.
  static std::future<int>* other = nullptr;
  // The future lives outside the callback because the destructor of a std::async future waits for
  // its task. Inside the callback, a lookup stuck on a held lock would turn that wait into a
  // deadlock.
  std::future<int> lookup;
  other = &lookup;
  static bool finished = false;
  // Statics keep their value when the test is repeated in one process, so an earlier success has
  // to be wiped.
  finished = false;
  EnumNeighbours([](const char*, const char*, int) {
    *other = std::async(std::launch::async, [] {
      // The forced refresh makes the other thread replace the table as well as read it, so it
      // needs the lock in either case.
      RefreshArpCache(1);
      char out[32];
      return ArpCacheMac("192.168.77.30", out);
    });
    // The bounded wait turns a held lock into a failed expectation instead of a hang. Once the
    // callback has returned, the lookup can finish, so the later get() still ends.
    finished = other->wait_for(std::chrono::milliseconds(test::kPatienceMs)) ==
               std::future_status::ready;
  });
  EXPECT_TRUE(finished) << "the lookup from another thread did not end while the callback ran";
  // This also waits for the other thread, which must be done with sys before the fixture is torn
  // down.
  EXPECT_EQ(lookup.get(), 1);
}

// Scan workers look up hosts at once while the caches age and refresh underneath them.
TEST_F(NeighbourOps, ConcurrentLookupsShareTheCaches) {
  sys.neighbours = {Row("192.168.77.30", kMacA, NUD_REACHABLE)};
  sys.arp = {Arp("192.168.77.30", kMacA, kArpTypeDynamic)};
  // An iteration adds one for the right address and takes one away for a wrong state or a wrong
  // interface. The total reaches 1600 only if all three lookups are right in every iteration of
  // all eight threads.
  std::atomic<int> found{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        char out[32];
        if (ArpCacheMac("192.168.77.30", out) && std::strcmp(out, "00:11:32:4A:77:30") == 0) ++found;
        if (NeighbourState("192.168.77.30") != 2) --found;
        if (GetBestIfIndex() != static_cast<int>(kEth)) --found;
        // One thread alone moves the clock, by 200 * 100 = 20000 ms in total. That passes the 800
        // ms and 3000 ms limits many times while the other threads are reading.
        if (t == 0) sys.now += 100;  // the caches expire now and then
      }
    });
  }
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(found.load(), 8 * 200);
  // More than one read proves that the table really expired during the run; otherwise the threads
  // would only have shared a single copy.
  EXPECT_GT(sys.arpReads.load(), 1);
}

TEST_F(NeighbourOps, MissingCallbackDoesNothing) {
  EnumNeighbours(nullptr);
  // A null callback is turned away before any table is read, not merely skipped at each row.
  EXPECT_EQ(sys.neighbourReads + sys.arpReads, 0);
}

// Checks made before any socket is opened.
TEST_F(NeighbourOps, TcpConnectStateRefusesBadArguments) {
  // Refused arguments give 0: an octet above 255, a null address, and the ports 0 and 65536 just
  // outside 1..65535.
  EXPECT_EQ(TcpConnectState("192.168.77.300", 22, 100), 0);
  EXPECT_EQ(TcpConnectState(nullptr, 22, 100), 0);
  EXPECT_EQ(TcpConnectState("192.168.77.30", 0, 100), 0);
  EXPECT_EQ(TcpConnectState("192.168.77.30", 65536, 100), 0);
  // The text is parsed before the system is called, so an address that cannot be read leaves no
  // "stimulate" entry in the log.
  StimulateIp("not an address");
  EXPECT_EQ(sys.log, Log{});
}

}  // namespace
}  // namespace tarvolis
