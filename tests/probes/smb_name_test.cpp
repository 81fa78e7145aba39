// The SMB2/NTLM computer-name probe without a network: the two requests against byte fixtures,
// the challenge reader against a reply captured from samba's smbd and hand-made damaged ones,
// the session framing over a local socket pair, and the vendor fallback name.
#include "probes/smb_name.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFixture(const char* name) {
  Bytes data;
  if (FILE* f = std::fopen((std::string(TARVOLIS_FIXTURES) + "/smb/" + name).c_str(), "rb")) {
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
  }
  return data;
}

// ---- Requests -----------------------------------------------------------------------------

TEST(SmbRequests, MatchTheFramesSmbdAnsweredByteForByte) {
  const auto negotiate = Smb2NegotiateRequest();
  const auto setup = Smb2SessionSetupRequest();
  EXPECT_EQ(Bytes(negotiate.begin(), negotiate.end()), ReadFixture("negotiate_request.bin"));
  EXPECT_EQ(Bytes(setup.begin(), setup.end()), ReadFixture("session_setup_request.bin"));
}

// ---- Challenge reader ---------------------------------------------------------------------

void PutLe16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutLe32(Bytes& b, uint32_t v) {
  PutLe16(b, static_cast<uint16_t>(v));
  PutLe16(b, static_cast<uint16_t>(v >> 16));
}

// Latin-1 text as UTF-16LE units.
Bytes Utf16(const std::string& s) {
  Bytes b;
  for (unsigned char c : s) PutLe16(b, c);
  return b;
}

Bytes Pair(uint16_t id, const Bytes& value) {
  Bytes b;
  PutLe16(b, id);
  PutLe16(b, static_cast<uint16_t>(value.size()));
  b.insert(b.end(), value.begin(), value.end());
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

const Bytes kEnd = {0, 0, 0, 0};

// A SESSION_SETUP reply: a 72-byte SMB2 prefix, then a CHALLENGE whose 48-byte head points at the
// target name and the target information laid out behind it. The offsets and lengths written can
// be forced to lie.
struct Challenge {
  Bytes target;
  Bytes info;
  int64_t targetOffset = -1;  // -1: where the target name lies
  int64_t targetLength = -1;
  int64_t infoOffset = -1;
  int64_t infoLength = -1;
  uint8_t type = 2;

  Bytes Build() const {
    Bytes b(72, 0);
    b[0] = 0xFE;
    b[1] = 'S';
    b[2] = 'M';
    b[3] = 'B';
    for (char c : std::string("NTLMSSP")) b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
    PutLe32(b, type);
    const auto tLen = static_cast<uint16_t>(targetLength < 0 ? target.size() : targetLength);
    const auto tOff = static_cast<uint32_t>(targetOffset < 0 ? 48 : targetOffset);
    const auto iLen = static_cast<uint16_t>(infoLength < 0 ? info.size() : infoLength);
    const auto iOff = static_cast<uint32_t>(infoOffset < 0 ? 48 + target.size() : infoOffset);
    PutLe16(b, tLen);
    PutLe16(b, tLen);
    PutLe32(b, tOff);
    PutLe32(b, 0x00028205);
    for (int i = 0; i < 8; ++i) b.push_back(0x11);
    for (int i = 0; i < 8; ++i) b.push_back(0);
    PutLe16(b, iLen);
    PutLe16(b, iLen);
    PutLe32(b, iOff);
    b.insert(b.end(), target.begin(), target.end());
    b.insert(b.end(), info.begin(), info.end());
    return b;
  }
};

// Runs the reader on an exactly sized heap copy, so a read past the end is a read past the block.
bool NameOf(const Bytes& reply, std::string* name) {
  auto copy = std::make_unique<uint8_t[]>(reply.size() + 1);
  std::copy(reply.begin(), reply.end(), copy.get());
  return SmbChallengeName(copy.get(), reply.size(), name);
}

TEST(SmbChallenge, CapturedSmbdReplyGivesItsNetbiosName) {
  const Bytes reply = ReadFixture("session_setup_reply.bin");
  ASSERT_GT(reply.size(), 64u);
  std::string name = "stale";
  EXPECT_TRUE(NameOf(reply, &name));
  EXPECT_EQ(name, "LABFILER");
  // The negotiate reply carries no challenge.
  EXPECT_FALSE(NameOf(ReadFixture("negotiate_reply.bin"), &name));
  EXPECT_EQ(name, "");
}

TEST(SmbChallenge, EveryCutOfTheCapturedReplyGivesTheNameOrNothing) {
  const Bytes reply = ReadFixture("session_setup_reply.bin");
  ASSERT_FALSE(reply.empty());
  for (size_t n = 0; n <= reply.size(); ++n) {
    std::string name;
    const bool found = NameOf(Bytes(reply.begin(), reply.begin() + n), &name);
    EXPECT_EQ(name, found ? "LABFILER" : "") << "cut at " << n;
  }
}

struct NameCase {
  const char* what;
  Challenge challenge;
  std::string name;  // empty: nothing found
};

Challenge Names(const std::string& target, Bytes info) {
  Challenge c;
  c.target = Utf16(target);
  c.info = std::move(info);
  return c;
}

std::vector<NameCase> NameCases() {
  std::vector<NameCase> cases;
  cases.push_back({"netbios before dns",
                   Names("HOME", Cat({Pair(2, Utf16("HOME")), Pair(3, Utf16("desktop-7q2k.home")),
                                      Pair(1, Utf16("DESKTOP-7Q2K")), kEnd})),
                   "DESKTOP-7Q2K"});
  cases.push_back({"empty netbios falls to dns",
                   Names("WORKGROUP", Cat({Pair(1, {}), Pair(3, Utf16("nas")), kEnd})), "nas"});
  cases.push_back({"no pairs falls to target", Names("FILESRV", {}), "FILESRV"});
  cases.push_back({"pairs behind the end marker are not read",
                   Names("TGT", Cat({Pair(2, Utf16("DOM")), kEnd, Pair(1, Utf16("AFTER"))})),
                   "TGT"});
  cases.push_back({"first netbios pair wins",
                   Names("T", Cat({Pair(1, Utf16("FIRST")), Pair(1, Utf16("SECOND")), kEnd})),
                   "FIRST"});
  cases.push_back({"dotted address is no name",
                   Names("", Cat({Pair(1, Utf16("192.168.1.10")), Pair(3, Utf16("srv")), kEnd})),
                   "srv"});
  cases.push_back({"four dots make a name", Names("", Cat({Pair(1, Utf16("10.0.0.0.1")), kEnd})),
                   "10.0.0.0.1"});
  cases.push_back({"digits only and one letter are no names",
                   Names("A", Cat({Pair(1, Utf16("12345")), Pair(3, Utf16("7")), kEnd})), ""});
  cases.push_back({"characters outside 32-126 are dropped",
                   Names("", Cat({Pair(1, Utf16("B\xfcro-PC")), kEnd})), "Bro-PC"});
  {
    Bytes unit = {'A', 0x04};  // a Cyrillic unit: high byte not 0
    cases.push_back({"units with a high byte are dropped",
                     Names("", Cat({Pair(1, Cat({Utf16("OK"), unit, Utf16("PC")})), kEnd})),
                     "OKPC"});
  }
  {
    Bytes odd = Utf16("ODDNAME");
    odd.push_back('Z');  // half a unit at the end
    cases.push_back({"odd length drops the half unit", Names("", Cat({Pair(1, odd), kEnd})),
                     "ODDNAME"});
  }
  cases.push_back({"a long name is cut to 95 characters",
                   Names("", Cat({Pair(1, Utf16(std::string(300, 'N'))), kEnd})),
                   std::string(95, 'N')});
  {
    Challenge c = Names("TARGET", Cat({Pair(1, Utf16("HOSTNAME")), kEnd}));
    c.infoOffset = 5000;
    cases.push_back({"information offset past the end", c, "TARGET"});
  }
  {
    Challenge c = Names("TARGET", Cat({Pair(1, Utf16("HOSTNAME")), kEnd}));
    c.infoLength = static_cast<int64_t>(c.info.size()) + 1;
    cases.push_back({"information longer than the reply", c, "TARGET"});
  }
  {
    // Offset plus length wraps to 16 in 32 bits.
    Challenge c = Names("TARGET", {});
    c.targetOffset = 0xFFFFFFF0;
    c.targetLength = 0x20;
    cases.push_back({"target offset wrapping past 2^32", c, ""});
  }
  {
    Challenge c = Names("TARGET", {});
    c.targetLength = 60000;
    cases.push_back({"target longer than the reply", c, ""});
  }
  {
    Bytes pairs = Cat({Pair(2, Utf16("DOM")), Pair(1, Utf16("HIDDEN"))});
    pairs[12] = 0xF0;  // the netbios pair's length: it now claims 240 bytes
    cases.push_back({"pair running past the block", Names("TGT", pairs), "TGT"});
  }
  {
    Bytes pairs;
    for (int i = 0; i < 1000; ++i) pairs = Cat({pairs, Pair(9, {})});  // no end marker at all
    pairs = Cat({pairs, Pair(3, Utf16("deep"))});
    cases.push_back({"a thousand empty pairs without an end", Names("", pairs), "deep"});
  }
  cases.push_back({"pair header cut by the block end",
                   Names("TGT", Cat({Pair(7, Utf16("x")), Bytes{1, 0}})), "TGT"});
  cases.push_back({"block of 3 bytes is not walked", Names("TGT", Bytes{1, 0, 0}), "TGT"});
  {
    Challenge c = Names("TARGET", Cat({Pair(1, Utf16("HOSTNAME")), kEnd}));
    c.type = 3;
    cases.push_back({"message type other than 2", c, ""});
  }
  return cases;
}

TEST(SmbChallenge, NamesAndDamagedFields) {
  for (const NameCase& c : NameCases()) {
    std::string name = "stale";
    const bool found = NameOf(c.challenge.Build(), &name);
    EXPECT_EQ(found, !c.name.empty()) << c.what;
    EXPECT_EQ(name, c.name) << c.what;
  }
}

TEST(SmbChallenge, ChallengeTooCloseToTheEnd) {
  // The signature and type at the end of a reply leave fewer than 48 bytes: nothing is read.
  Bytes reply(80, 0);
  const Bytes sig = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0, 2, 0, 0, 0};
  std::copy(sig.begin(), sig.end(), reply.end() - 47);
  std::string name;
  EXPECT_FALSE(NameOf(reply, &name));
  EXPECT_FALSE(NameOf(Bytes(sig.begin(), sig.end()), &name));
  EXPECT_FALSE(NameOf({}, &name));
  EXPECT_FALSE(SmbChallengeName(nullptr, 100, &name));
}

// ---- Session framing ----------------------------------------------------------------------

using SteadyClock = std::chrono::steady_clock;

class SmbFraming : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
  void TearDown() override {
    if (writer_.joinable()) writer_.join();
    CloseWriter();
    close(fds_[0]);
  }
  void Write(const Bytes& b) {
    ASSERT_EQ(write(fds_[1], b.data(), b.size()), static_cast<ssize_t>(b.size()));
  }
  void CloseWriter() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  // Reads one message; *ms gets how long it took. A read still going EndsWithinMs of the whole
  // reply limit is a failure, and shutting the reading side down then ends it.
  int32_t Read(int64_t* ms) {
    int32_t n = 0;
    *ms = test::RunEndingWithin(
        kSmbReplyLimitMs, "the message read",
        [this, &n] { n = ReadNbssMessage(fds_[0], buffer_.data()); },
        [this] { shutdown(fds_[0], SHUT_RDWR); });
    return n;
  }
  // Bytes the reader left in the stream.
  int Unread() const {
    int n = 0;
    return ioctl(fds_[0], FIONREAD, &n) == 0 ? n : -1;
  }
  static Bytes Header(uint32_t length) {
    return {0, static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length)};
  }

  int fds_[2] = {-1, -1};
  std::thread writer_;
  std::vector<unsigned char> buffer_ = std::vector<unsigned char>(kNbssBufferSize);
};

TEST_F(SmbFraming, WholeMessagesUpToTheBufferSize) {
  for (uint32_t length : {1u, 64u, 4096u}) {
    Bytes body(length);
    for (uint32_t i = 0; i < length; ++i) body[i] = static_cast<uint8_t>(i * 7);
    Write(Cat({Header(length), body}));
    int64_t ms = 0;
    ASSERT_EQ(Read(&ms), static_cast<int32_t>(length));
    EXPECT_TRUE(std::equal(body.begin(), body.end(), buffer_.begin())) << length;
  }
}

TEST_F(SmbFraming, HeaderAndBodyInPieces) {
  writer_ = std::thread([this] {
    const Bytes whole = Cat({Header(5), Bytes{'h', 'e', 'l', 'l', 'o'}});
    for (uint8_t b : whole) {
      Write({b});
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  int64_t ms = 0;
  ASSERT_EQ(Read(&ms), 5);
  EXPECT_EQ(std::string(buffer_.begin(), buffer_.begin() + 5), "hello");
}

TEST_F(SmbFraming, BadLengthsGiveNothing) {
  // 5000 is above the buffer; the largest 24-bit length too; 0 is no message.
  for (uint32_t length : {5000u, 4097u, 0xFFFFFFu, 0u}) {
    Write(Cat({Header(length), Bytes(64, 0xFE)}));
    int64_t ms = 0;
    EXPECT_EQ(Read(&ms), 0) << length;
    // It stopped at the header instead of reading on and waiting for the rest.
    EXPECT_EQ(Unread(), 64) << length;
    EXPECT_LT(ms, kSmbWaitMs) << length;
    // Start the next case on a clean stream.
    TearDown();
    SetUp();
  }
}

TEST_F(SmbFraming, PeerClosingMidMessageGivesNothing) {
  Write(Cat({Header(100), Bytes(40, 1)}));
  CloseWriter();
  int64_t ms = 0;
  EXPECT_EQ(Read(&ms), 0);
  // The end of the stream ended it, not the receive limit.
  EXPECT_LT(ms, kSmbWaitMs);
}

TEST_F(SmbFraming, SilenceEndsAfterOneReceiveLimit) {
  Write({0, 0});  // half a header, then nothing
  int64_t ms = 0;
  EXPECT_EQ(Read(&ms), 0);
  EXPECT_GE(ms, kSmbWaitMs - 20);
  // The single receive's limit ended it, before the whole reply's.
  EXPECT_LT(ms, kSmbReplyLimitMs);
}

TEST_F(SmbFraming, TrickleEndsAtTheWholeReplyLimit) {
  // One byte every 100 ms keeps each receive short but would take 20 s for the message.
  std::atomic<bool> stop{false};
  writer_ = std::thread([this, &stop] {
    Write(Header(200));
    for (int i = 0; i < 199 && !stop; ++i) {
      Write({'x'});
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  int64_t ms = 0;
  EXPECT_EQ(Read(&ms), 0);
  stop = true;
  writer_.join();  // before `stop` goes out of scope
  EXPECT_GE(ms, kSmbReplyLimitMs - 150);
  EXPECT_LT(ms, test::EndsWithinMs(kSmbReplyLimitMs));
}

// The exchange: the SESSION_SETUP goes only after an SMB2 NEGOTIATE reply of a whole header, and
// the name comes from the second reply.
TEST_F(SmbFraming, ExchangeChecksTheNegotiateReply) {
  const Bytes negotiate = ReadFixture("negotiate_reply.bin");
  const Bytes setup = ReadFixture("session_setup_reply.bin");
  Bytes notSmb2 = negotiate;
  notSmb2[0] = 0xFF;
  const Bytes shortHeader(negotiate.begin(), negotiate.begin() + 63);
  const Bytes headerOnly(setup.begin(), setup.begin() + 64);
  struct Case {
    const char* what;
    Bytes replies;
    bool found;
    const char* name;
    bool setupSent;
  } cases[] = {
      {"both replies", Cat({Header(negotiate.size()), negotiate, Header(setup.size()), setup}), true,
       "LABFILER", true},
      {"not SMB2", Cat({Header(notSmb2.size()), notSmb2, Header(setup.size()), setup}), false, "", false},
      {"63-byte reply", Cat({Header(63), shortHeader, Header(setup.size()), setup}), false, "", false},
      {"no second reply", Cat({Header(negotiate.size()), negotiate}), false, "", true},
      {"header-only second reply", Cat({Header(negotiate.size()), negotiate, Header(64), headerOnly}),
       false, "", true},
  };
  const auto negotiateRequest = Smb2NegotiateRequest();
  const auto setupRequest = Smb2SessionSetupRequest();
  for (const Case& c : cases) {
    Write(c.replies);
    shutdown(fds_[1], SHUT_WR);
    std::string name = "stale";
    EXPECT_EQ(SmbNameExchange(fds_[0], &name), c.found) << c.what;
    EXPECT_EQ(name, c.name) << c.what;
    Bytes asked(512);
    const ssize_t n = recv(fds_[1], asked.data(), asked.size(), MSG_DONTWAIT);
    ASSERT_GT(n, 0) << c.what;
    asked.resize(static_cast<size_t>(n));
    Bytes expected(negotiateRequest.begin(), negotiateRequest.end());
    if (c.setupSent) expected.insert(expected.end(), setupRequest.begin(), setupRequest.end());
    EXPECT_EQ(asked, expected) << c.what;
    TearDown();
    SetUp();
  }
}

// ---- Vendor names -------------------------------------------------------------------------

struct VendorCase {
  const char* vendor;
  const char* mac;
  int size;
  int result;
  const char* name;
};

TEST(VendorMacName, WordsExclusionsAndCuts) {
  const VendorCase cases[] = {
      {"Espressif Inc.", "24:0A:C4:12:AB:CD", 128, 1, "Espressif-ABCD"},
      {"TP-LINK TECHNOLOGIES CO.,LTD.", "24:0A:C4:12:AB:CD", 128, 1, "TP-LINK-ABCD"},
      {"Apple, Inc.", "24:0a:c4:12:ab:cd", 128, 1, "Apple-ABCD"},
      {"Unknown vendor", "24:0A:C4:12:AB:CD", 128, 0, ""},
      {"IEEE Registration Authority", "24:0A:C4:12:AB:CD", 128, 0, ""},
      {"Samsung (PRIVATE)", "24:0A:C4:12:AB:CD", 128, 0, ""},
      {"Locally Administered", "24:0A:C4:12:AB:CD", 128, 0, ""},
      {"MAC randomization", "24:0A:C4:12:AB:CD", 128, 0, ""},
      {"A B", "24:0A:C4:12:AB:CD", 128, 0, ""},
      {"Abcdefghijklmnopqrst", "24:0A:C4:12:AB:CD", 128, 1, "Abcdefghijklmn-ABCD"},
      {"  ..Giga(tm)byte Tech", "00-1B-21-00-0F-0E", 128, 1, "Gigatmbyte-0F0E"},
      {"Espressif Inc.", "24:0A:C4:12:AB:CD", 8, 1, "Espress"},
      {"Espressif Inc.", "24:0A:C4:12:AB:CD", 1, 1, ""},
      {"Espressif Inc.", "24:0A:C4:12:AB", 128, 0, ""},
      {"Espressif Inc.", "not a mac", 128, 0, ""},
      {"", "24:0A:C4:12:AB:CD", 128, 0, ""},
  };
  for (const VendorCase& c : cases) {
    char out[129];  // one guard byte behind the largest size
    std::fill(out, out + sizeof out, 'x');
    const int rc = VendorMacName(c.vendor, c.mac, out, c.size);
    EXPECT_EQ(rc, c.result) << c.vendor << " / " << c.mac << " / " << c.size;
    EXPECT_STREQ(out, c.name) << c.vendor << " / " << c.mac << " / " << c.size;
    EXPECT_EQ(out[c.size], 'x') << "wrote past the buffer: " << c.vendor;
  }
  EXPECT_EQ(VendorMacName(nullptr, "24:0A:C4:12:AB:CD", nullptr, 0), 0);
}

}  // namespace
}  // namespace tarvolis
