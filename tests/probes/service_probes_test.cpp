// The service probes' readers of what a service sent: NAS model tokens, model markers, HTTP
// header values, the Tuya heartbeat and verdicts, the TCP 8081 text or hex view and the SSH banner.
#include "probes/service_probes.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace tarvolis {
namespace {

// Runs the token finder on a buffer larger than the 64 bytes it may use. The filler makes a write
// at index 64 visible, and the return value must be 1 exactly when the output is not empty.
std::string Token(const char* text) {
  char out[80];
  std::memset(out, '#', sizeof out);
  const int found = FindNasModelToken(text, out);
  EXPECT_EQ(out[64], '#') << "wrote past the 64-byte output";
  EXPECT_EQ(found == 1, out[0] != 0) << text;
  return out;
}

// A letter, digit or underscore before a prefix rejects that occurrence, but the search goes on:
// in "XTS-453D or TS-251+" the second one is taken. The order of the prefixes outranks the
// position in the text, so TS-251 wins over the earlier HS-264.
TEST(SvcNasToken, FindsTheFirstTokenOfThePrefixOrderInItsOwnCase) {
  struct Case {
    const char* text;
    const char* token;
  } const cases[] = {
      {"Model: TS-453D (4 bay)", "TS-453D"},
      {"XTS-453D", ""},                    // a letter right before the prefix
      {"_TS-453D", ""},                    // so does an underscore
      {"XTS-453D or TS-251+", "TS-251+"},  // a later occurrence still counts
      {"TS- 453", ""},                     // bare prefix: shorter than 4
      {"ts-453d_x", "ts-453d_x"},
      {"<b>tvs-h1288X</b>", "tvs-h1288X"},
      {"HS-264 beside TS-251", "TS-251"},  // prefixes are tried in their order
      {"9TS-453D", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Token(c.text), c.token) << c.text;
  // The token has 103 characters, of which 63 fit beside the terminator.
  const std::string longToken = "TS-" + std::string(100, '9');
  EXPECT_EQ(Token(longToken.c_str()), longToken.substr(0, 63));
  // The old content shows that a null text still clears the output.
  char out[64] = "x";
  EXPECT_EQ(FindNasModelToken(nullptr, out), 0);
  EXPECT_STREQ(out, "");
}

// The order of the marker pairs decides, not the order in the text: modelName gives "Cam 1"
// although model_name stands before it. Header lines such as X-Device-Model count only when the
// diagnostics flag is set.
TEST(SvcModelMarkers, TakesTheFirstMatchingPairWithoutLeadingBlanks) {
  struct Case {
    const char* response;
    bool diagnostics;
    const char* model;
  } const cases[] = {
      {"<MODELNAME>\t TS-453D</modelname>", false, "TS-453D"},
      {"{\"model_name\":\"Cam 2\",\"modelName\":\"Cam 1\"}", false, "Cam 1"},
      {"{\"model_name\":\" Cam 2\"}", false, "Cam 2"},
      {"{\"modelName\": \"spaced\"}", false, ""},  // blanks after the colon: not the marker
      {"HTTP/1.1 200 OK\r\nX-Device-Model: IPC-1\r\n\r\n", false, ""},
      {"HTTP/1.1 200 OK\r\nX-Device-Model: IPC-1\r\n\r\n", true, "IPC-1"},
      {"HTTP/1.1 200 OK\r\nProduct: Box\r\n\r\n", true, "Box"},
      {"<modelName></modelName>", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindModelMarker(c.response, c.diagnostics), c.model) << c.response;
  EXPECT_EQ(FindModelMarker(nullptr, true), "");
}

TEST(SvcModelMarkers, CdataIsUnwrapped) {
  EXPECT_EQ(UnwrapCdata(FindModelMarker("<modelName><![CDATA[TS-453D]]></modelName>", false)),
            "TS-453D");
  // A missing end mark is tolerated, but an end mark without the opening one is left in the text.
  EXPECT_EQ(UnwrapCdata("<![CDATA[open"), "open");
  EXPECT_EQ(UnwrapCdata("plain]]>"), "plain]]>");
}

// The name is passed in lower case with its colon and has to match at the start of a line, so
// X-Server is passed over. The first line is skipped and the blank line ends the search, which
// keeps body text out.
TEST(SvcHttpHeaders, ReadsHeaderLinesOnly) {
  struct Case {
    const char* response;
    const char* value;
  } const cases[] = {
      {"HTTP/1.1 200 OK\r\nSERVER: \t lighttpd/1.4\r\n\r\nbody", "lighttpd/1.4"},
      {"HTTP/1.1 200 OK\nServer: lf-only\n\n", "lf-only"},
      {"HTTP/1.1 200 OK\r\nX-Server: proxy\r\nServer: real\r\n\r\n", "real"},
      {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\nServer: in the body\r\n", ""},
      {"Server: status line is not a header\r\n\r\n", ""},
      {"HTTP/1.1 200 OK\r\nServer: cut before the end", "cut before the end"},
      {"HTTP/1.1 200 OK\r\nServer:\r\n\r\n", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HttpHeaderValue(c.response, "server:"), c.value) << c.response;
}

TEST(SvcLists, FirstEntryIsCopiedLaterOnesAppendedOnce) {
  char out[16];
  std::memset(out, 0, sizeof out);
  // Of the 26 letters, 15 fit in the 16 bytes with the terminator.
  AddListEntry(out, sizeof out, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_STREQ(out, "abcdefghijklmno");
  char list[64] = "";
  AddListEntry(list, sizeof list, "TS-453D");
  // Differs from the first entry only in case and separator, so it counts as a duplicate and adds
  // nothing.
  AddListEntry(list, sizeof list, "ts 453d");
  AddListEntry(list, sizeof list, "IPC-1");
  EXPECT_STREQ(list, "TS-453D | IPC-1");
}

// The length field counts what follows the 16-byte head: 4 bytes of CRC and 4 of suffix make 8,
// and 24 in all.
TEST(SvcTuya, HeartbeatFrame) {
  unsigned char frame[24];
  BuildTuyaHeartbeat(frame);
  const unsigned char expected[24] = {
      0x00, 0x00, 0x55, 0xaa,  // prefix
      0,    0,    0,    1,     // sequence
      0,    0,    0,    9,     // heartbeat
      0,    0,    0,    8,     // length of CRC and suffix
      0x72, 0xe8, 0x18, 0x61,  // CRC-32 of the 16 bytes above
      0x00, 0x00, 0xaa, 0x55,  // suffix
  };
  EXPECT_EQ(std::memcmp(frame, expected, sizeof frame), 0);
}

// The earliest marker decides, at whatever offset it stands. In the "6699 first" case the later
// 55AA and the "3.3" are ignored, so that verdict carries no version.
TEST(SvcTuya, VerdictFollowsTheFirstFrameMarker) {
  using Bytes = std::vector<unsigned char>;
  // Appends the text up to its terminator, so zero bytes have to be given in head.
  auto frame = [](Bytes head, const char* payload) {
    for (const char* p = payload; *p; ++p) head.push_back(static_cast<unsigned char>(*p));
    return head;
  };
  struct Case {
    const char* what;
    Bytes reply;
    const char* verdict;
  } const cases[] = {
      {"55AA 3.3", frame({0, 0, 0x55, 0xaa, 0, 0, 0, 1}, "3.3{...}"),
       "Protocollo Tuya/Smart Life confermato [tipologia 55AA, versione 3.3]"},
      {"55AA 3.1", frame({9, 0, 0, 0x55, 0xaa}, "v3.1"),
       "Protocollo Tuya/Smart Life confermato [tipologia 55AA, versione 3.1]"},
      {"55AA bare", {0, 0, 0x55, 0xaa}, "Protocollo Tuya/Smart Life confermato [tipologia 55AA]"},
      {"6699 first", frame({0, 0, 0x66, 0x99, 0, 0, 0x55, 0xaa}, "3.3"),
       "Protocollo Tuya/Smart Life confermato [tipologia 6699]"},
      {"text", frame({}, "{\"gwId\":\"bf01\"}"),
       "Protocollo locale compatibile Tuya/Smart Life (risposta testuale)"},
      {"marker cut by the end",
       {1, 0, 0, 0x55},
       "Servizio TCP 6668 attivo (nessuna risposta 'Heartbeat')"},
      {"three bytes", {0, 0, 0x55}, "Servizio TCP 6668 attivo (nessuna risposta 'Heartbeat')"},
      {"other", frame({}, "hello"), "Servizio TCP 6668 attivo (nessuna risposta 'Heartbeat')"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(TuyaVerdict(c.reply.data(), c.reply.size()), c.verdict) << c.what;
}

// Formats into a buffer with 8 filler bytes behind the size it announces. The first of them must
// survive, and the text must end within the size.
std::string Banner(const std::string& data, int32_t size = 1024) {
  std::vector<char> out(static_cast<size_t>(size) + 8, '#');
  FormatBanner8081(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out.data(),
                   size);
  EXPECT_EQ(out[static_cast<size_t>(size)], '#') << "wrote past the buffer";
  EXPECT_LT(std::strlen(out.data()), static_cast<size_t>(size));
  return out.data();
}

// 42 letters of 60 bytes are exactly 70 percent and give text, with the binary tail dropped. 40 of
// 60 are about 67 percent and give the hex view.
TEST(SvcBanner8081, SeventyPercentTextIsShownAsText) {
  const std::string binary18(18, '\x01');
  EXPECT_EQ(Banner(std::string(42, 'a') + binary18), std::string(42, 'a'));
  const std::string dump = Banner(std::string(40, 'A') + std::string(20, '\x01'));
  EXPECT_EQ(dump.rfind("Dati binari (60 byte): 41 41 ", 0), 0u) << dump;
  EXPECT_EQ(dump.substr(dump.size() - 5), "01 01") << dump;
}

TEST(SvcBanner8081, TextRunsOfOtherBytesBecomeOneBlank) {
  EXPECT_EQ(Banner("\r\nHELLO\r\n\tworld\r\n"), "HELLO world");
  EXPECT_EQ(Banner("a \r\nb"), "a b");
  const std::string longText(800, 'z');
  // Text is cut at 700 characters and marked with dots. Exactly 700 gets no mark, and a 10-byte
  // buffer leaves 9 characters and no room for one.
  EXPECT_EQ(Banner(longText), std::string(700, 'z') + " ...");
  EXPECT_EQ(Banner(longText, 10), "zzzzzzzzz");
  EXPECT_EQ(Banner(std::string(700, 'z'), 1024), std::string(700, 'z'));
}

TEST(SvcBanner8081, HexDumpStopsAtNinetySixBytesOrWhenRoomRunsOut) {
  const std::string bin(200, '\x80');
  std::string expected = "Dati binari (200 byte): ";
  // Blanks stand between the byte values, so the 96th has none of its own.
  for (int i = 0; i < 96; ++i) expected += i < 95 ? "80 " : "80";
  EXPECT_EQ(Banner(bin), expected + " ...");
  // The heading takes 24 of the 31 usable characters, so only the first byte value is required
  // here.
  const std::string small = Banner(bin, 32);
  EXPECT_EQ(small.rfind("Dati binari (200 byte): 80 ", 0), 0u) << small;
  EXPECT_EQ(Banner(bin, 10), "Dati bina");
  // With 96 the heading is 23 characters long and 95 values take 3 each, so the last value starts
  // at 308. Nothing may follow it, since no byte was left out.
  EXPECT_EQ(Banner(std::string(96, '\x80')).substr(23 + 3 * 95), "80");
}

// What TCP 22 sent, through a socket pair whose far side then closed.
TEST(SvcSshBanner, FirstLineOfOneReceiveCutToTheCallerSize) {
  const struct {
    std::string sent;
    int size;
    const char* banner;
  } cases[] = {
      {"SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u1\r\n", 256, "SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u1"},
      {"SSH-2.0-dropbear\nsecond line\n", 256, "SSH-2.0-dropbear"},
      {std::string("SSH-2.0-X\0hidden\r\n", 19), 256, "SSH-2.0-X"},
      {"SSH-2.0-OpenSSH_9.2p1\r\n", 8, "SSH-2.0"},
      {"\r\nSSH-2.0-late\r\n", 256, ""},
      {std::string(300, 'a'), 512, nullptr},  // no line end within the 255 bytes read
      {"", 256, kSshNoBannerText},
  };
  // A null banner in the table stands for 255 letters, the most that one receive takes even when
  // the caller offers 512 bytes.
  for (const auto& c : cases) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ASSERT_EQ(write(fds[1], c.sent.data(), c.sent.size()), static_cast<ssize_t>(c.sent.size()));
    // Closed before the read: the bytes already sent stay readable, and the empty case meets the
    // end of the stream instead of waiting for data.
    close(fds[1]);
    std::vector<char> out(static_cast<size_t>(c.size), '#');
    ReadSshBanner(fds[0], out.data(), c.size);
    close(fds[0]);
    EXPECT_EQ(std::string(out.data()), c.banner ? std::string(c.banner) : std::string(255, 'a'))
        << c.sent.substr(0, 40);
  }
}

}  // namespace
}  // namespace tarvolis
