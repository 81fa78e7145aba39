// The pure parts of the SMTP client: Base64, the data block, reply parsing, control bytes.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/text.h"
#include "mail/smtp_tls.h"
#include "tests/support/mime_decode.h"

namespace tarvolis::mail {
namespace {

// One or two leftover bytes must come out as a last group filled up with "=". The three-byte
// binary case reaches the last two letters of the alphabet: FB FF 00 splits into the six-bit
// values 62, 63, 60 and 0, which are "+/8A". Its length is passed explicitly because the third
// byte is NUL, where a plain literal would end.
TEST(SmtpBase64, StandardAlphabetWithPadding) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFB\xFF\x00", 3), "+/8A"},
      // No line breaks however long the input.
      {std::string(60, 'a'),
       [] {
         // Sixty bytes are twenty groups of three, each "aaa" giving "YWFh", so 80 characters in
         // one run: long enough to show a line break if the encoder inserted one at 76 columns.
         std::string out;
         for (int i = 0; i < 20; ++i) out += "YWFh";
         return out;
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(Base64Encode(c.in), c.out) << c.in;
}

// Date and message id are fixed, so a whole data block can be compared byte for byte with a
// literal.
OutgoingMail Mail(std::string_view subject, std::string_view body, bool eightBit = true) {
  return OutgoingMail{.sender = "a@b.c",
                      .recipient = "d@e.f",
                      .subject = subject,
                      .body = body,
                      .date = "Sat, 26 Dec 2026 19:25:41 +0100",
                      .messageId = "<0123@b.c>",
                      .eightBit = eightBit};
}

TEST(SmtpDataBlock, DotsDoubledAndEndedOnce) {
  // The exact header block for the subject "S" in 8bit form, with the empty line that closes it.
  // Its order and spelling are part of what is checked.
  const std::string head =
      "From: <a@b.c>\r\nTo: <d@e.f>\r\nSubject: S\r\nDate: Sat, 26 Dec 2026 19:25:41 +0100\r\n"
      "Message-ID: <0123@b.c>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
      "Content-Transfer-Encoding: 8bit\r\n\r\n";
  // The wire form is the body with a dot added to lines that begin with one, then CRLF if the body
  // does not already end in one, then the lone "." line. An empty body needs no extra CRLF, since
  // the header block has just ended a line. In "x\r" the CR alone does not count as a line end, so
  // a full CRLF still follows it.
  struct Case {
    std::string body, wire;
  } cases[] = {
      {"", ".\r\n"},
      {"x", "x\r\n.\r\n"},
      {"x\r\n", "x\r\n.\r\n"},
      {".", "..\r\n.\r\n"},
      {"a\r\n.\r\nb", "a\r\n..\r\nb\r\n.\r\n"},  // a lone "." line never ends the data early
      {"a\n.b\r.c", "a\n..b\r.c\r\n.\r\n"},      // only after LF; line ends are not converted
      {"a.\r\n..\r\n", "a.\r\n...\r\n.\r\n"},
      {"x\r", "x\r\r\n.\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildDataBlock(Mail("S", c.body)), head + c.wire) << c.body;
}

TEST(SmtpDataBlock, SubjectLineBreaksStayOnTheSubjectLine) {
  // Control bytes turn into one space each, so the length stays the same: CR LF gives the two
  // spaces before "Bcc:", and LF, tab and 7F give the three after "y.w". What looked like a second
  // header remains text inside the subject.
  std::string block = BuildDataBlock(Mail("x\r\nBcc: z@y.w\n\t\x7f", ""));
  EXPECT_NE(block.find("\r\nSubject: x  Bcc: z@y.w   \r\nDate:"), std::string::npos) << block;
  EXPECT_EQ(block.find("\r\nBcc:"), std::string::npos);
  // A leading dot in the header block (from a subject) is stuffed like any other.
  EXPECT_EQ(DotStuff(".a\n.b"), "..a\n..b");
}

TEST(SmtpDataBlock, HeadersAndBodyDecodeToWhatWasGiven) {
  // The literal is split after \x91 because a hex escape takes in as many hex digits as follow;
  // the "A" would otherwise become part of it.
  const std::string subject = "Nuovo accesso: SECURITAS DIRECT ESPA\xC3\x91" "A, SAU 192.168.1.5";
  // The body gathers what either encoding could damage: bytes above 127, a "=", a line with only a
  // dot, trailing spaces, and a last line without CRLF.
  const std::string body =
      "Vendor: \xE6\xB5\x99\xE6\xB1\x9F caf\xC3\xA9 = 100%\r\n.\r\nOra: 12:00  ";
  for (bool eightBit : {true, false}) {
    SCOPED_TRACE(eightBit);
    // The parsed body is compared directly in the 8bit round, lone dot line included, so the
    // helper has to undo the dot doubling itself.
    const auto message = test::ParseDataBlock(BuildDataBlock(Mail(subject, body, eightBit)));
    ASSERT_TRUE(message.has_value());
    for (const char* name : {"From", "To", "Subject", "Date", "Message-ID", "MIME-Version",
                             "Content-Type", "Content-Transfer-Encoding"})
      EXPECT_EQ(message->Count(name), 1u) << name;
    // With each of the eight names found once above, a total of eight also rules out a header
    // nobody asked for.
    EXPECT_EQ(message->fields.size(), 8u);
    EXPECT_EQ(test::DecodeHeaderValue(message->Value("Subject")), subject);
    EXPECT_EQ(message->Value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(message->Value("Content-Transfer-Encoding"), eightBit ? "8bit" : "quoted-printable");
    // Held as an optional so that a body that fails to decode compares unequal to the expected
    // text.
    const std::optional<std::string> decoded =
        eightBit ? message->body : test::DecodeQuotedPrintable(message->body);
    // The mail library ends the last line.
    EXPECT_EQ(decoded, body + "\r\n");
    if (!eightBit) {
      // The cast matters where char is signed: a byte such as C3 would be negative there and pass
      // as less than 128.
      for (char c : message->body) ASSERT_LT(static_cast<unsigned char>(c), 128) << message->body;
    }
  }
}

// Encoding is needed for bytes outside ASCII and also for an ASCII subject that already looks like
// an encoded word, which a reader would otherwise decode into something else. The last case places
// a character right at a cut: a first line of 78 columns less "Subject: " and the 12 marker
// characters leaves 57, so at most 56 Base64 characters or 42 bytes, which is 41 letters and one
// byte of the emoji.
TEST(SmtpSubject, PlainAsciiAsItIsElseWholeCharactersInShortLines) {
  const std::string emoji = "\xF0\x9F\x93\xA1";  // four bytes, never split
  struct Case {
    std::string subject;
    bool encoded;
  } cases[] = {
      {"Nuovo accesso: Acme 192.168.1.5 AA:BB:CC:DD:EE:FF", false},
      {"", false},
      {"Nuovo accesso: BSH Hausger\xC3\xA4te GmbH 192.168.1.5 40:0A:E7:12:34:56", true},
      {"Nuovo accesso: =?UTF-8?B?QQ==?= looks encoded", true},  // must arrive as itself
      {"\xE6\xB5\x99\xE6\xB1\x9F\xE8\xB7\xAF\xE5\xB7\x9D\xE7\xA7\x91\xE6\x8A\x80\xE6\x9C\x89"
       "\xE9\x99\x90\xE5\x85\xAC\xE5\x8F\xB8 \xE6\xB5\x99\xE6\xB1\x9F\xE8\xB7\xAF\xE5\xB7\x9D",
       true},
      {std::string(41, 'a') + emoji + std::string(100, 'b') + emoji, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    const std::string value = EncodeSubject(c.subject);
    if (!c.encoded) {
      EXPECT_EQ(value, c.subject);
      continue;
    }
    EXPECT_EQ(test::DecodeHeaderValue(value), c.subject);
    // Every word decodes alone to whole UTF-8 characters; no line of the field passes 78.
    std::string field = "Subject: " + value;
    // Walks the field line by line. The bound includes the field's size, so a CRLF at the very end
    // would leave an empty last line and fail the search for a word.
    size_t begin = 0;
    while (begin <= field.size()) {
      size_t end = field.find("\r\n", begin);
      const std::string_view line = std::string_view(field).substr(
          begin, end == std::string::npos ? std::string::npos : end - begin);
      EXPECT_LE(line.size(), 78u) << line;
      const size_t word = line.find("=?UTF-8?B?");
      // These two stop the test at once, because the arithmetic below is meaningful only if both
      // markers are there: 10 characters open the word and 2 close it, hence the 12 taken from the
      // length.
      ASSERT_NE(word, std::string_view::npos) << line;
      ASSERT_TRUE(line.ends_with("?=")) << line;
      auto bytes = test::DecodeBase64(line.substr(word + 10, line.size() - word - 12));
      ASSERT_TRUE(bytes.has_value()) << line;
      // Relies on the conversion to Text and back not returning an incomplete sequence unchanged.
      EXPECT_EQ(TextToUtf8(Utf8ToText(*bytes)), *bytes) << "a character cut in " << line;
      if (end == std::string::npos) break;
      begin = end + 2;
    }
  }
}

TEST(SmtpQuotedPrintable, EscapesAndSoftBreaks) {
  // Blanks need an escape only where they end a line or the text, so just the second of two
  // trailing spaces becomes "=20". CRLF passes through as a line break, while a lone CR or LF is
  // escaped as data. Lines hold 76 columns with the soft break's "=": 80 letters split as 75 and
  // 5. After 74 letters "=C3" would end at column 77, so the break comes before it.
  struct Case {
    std::string body, encoded;
  } cases[] = {
      {"", ""},
      {"plain text\r\n", "plain text\r\n"},
      {"caf\xC3\xA9 = 1", "caf=C3=A9 =3D 1"},
      {"trailing  \r\nblank\t", "trailing =20\r\nblank=09"},
      {"bare\nLF and\rCR", "bare=0ALF and=0DCR"},
      {std::string(80, 'x'), std::string(75, 'x') + "=\r\n" + std::string(5, 'x')},
      // An escape is never split by a soft break.
      {std::string(74, 'x') + "\xC3\xA9", std::string(74, 'x') + "=\r\n=C3=A9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string encoded = QuotedPrintable(c.body);
    EXPECT_EQ(encoded, c.encoded);
    EXPECT_EQ(test::DecodeQuotedPrintable(encoded), c.body);
  }
  // Every byte value, in long lines: back exactly, ASCII only, no line over 76.
  std::string all;
  // The values run upwards, so LF (10) and CR (13) are never neighbours and both must be escaped.
  // The only real line breaks are the two appended below, one of them after a space.
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  all += "\r\nend \r\n";
  const std::string encoded = QuotedPrintable(all);
  EXPECT_EQ(test::DecodeQuotedPrintable(encoded), all);
  size_t begin = 0;
  // The text ends in CRLF, so this loop also measures the last line.
  for (size_t end; (end = encoded.find("\r\n", begin)) != std::string::npos; begin = end + 2)
    EXPECT_LE(end - begin, 76u);
  for (char c : encoded) ASSERT_LT(static_cast<unsigned char>(c), 128);
}

TEST(SmtpEightBit, BodyFitsAndServerOffers) {
  // The limit of 998 applies to one line without its CRLF; two such lines in a row show that the
  // count starts again after a break. A CR or LF outside a pair, or a NUL, rules out 8bit whatever
  // the length.
  struct Fit {
    std::string body;
    bool fits;
  } fits[] = {
      {"", true},
      {"Vendor: caf\xC3\xA9\r\nOra: 12:00", true},
      {std::string(998, 'x') + "\r\n" + std::string(998, 'y'), true},
      {std::string(999, 'x'), false},
      {"a\nb", false},
      {"a\rb", false},
      {"a\r", false},
      {std::string("a\0b", 3), false},
  };
  for (const Fit& f : fits) EXPECT_EQ(FitsEightBit(f.body), f.fits) << f.body.substr(0, 20);

  // The keyword must be the whole word directly after the code and its separator, compared without
  // case. Neither a longer word nor one that merely contains it counts.
  struct Offer {
    std::string reply;
    bool offers;
  } offers[] = {
      {"250-smtp.mail.lab\r\n250-AUTH LOGIN\r\n250 8BITMIME", true},
      {"250-smtp.mail.lab\r\n250-8bitmime\r\n250 SIZE 1000", true},
      {"250-smtp.mail.lab\r\n250-AUTH LOGIN\r\n250 SIZE 1000", false},
      {"250 8BITMIME greets", false},  // the first line is the greeting, not an extension
      {"250-x\r\n250 8BITMIMEX", false},
      {"250-x\r\n250-X-8BITMIME\r\n250 OK", false},
  };
  for (const Offer& o : offers) EXPECT_EQ(OffersEightBitMime(o.reply), o.offers) << o.reply;
}

TEST(SmtpHeaders, DateInLocalTimeWithItsZone) {
  const char* old = std::getenv("TZ");
  // The value is copied before the first setenv, which may invalidate the pointer from getenv.
  // Afterwards the pointer is only tested for null.
  const std::string saved = old ? old : "";
  struct Case {
    // POSIX zone strings give the offset to add to local time to reach UTC, so the sign is
    // reversed: "CET-1" is +0100 and "3:30" is -0330. The same instant, 18:25:41 UTC, therefore
    // reads 19:25:41 in the first and 14:55:41 in the other.
    const char* tz;
    time_t when;
    const char* date;
  } cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1798309541, "Sat, 26 Dec 2026 19:25:41 +0100"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1783155903, "Sat, 04 Jul 2026 11:05:03 +0200"},
      {"<-0330>3:30", 1798309541, "Sat, 26 Dec 2026 14:55:41 -0330"},
      {"UTC0", 1798309541, "Sat, 26 Dec 2026 18:25:41 +0000"},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    tzset();
    EXPECT_EQ(MailDate(c.when), c.date) << c.tz;
  }
  // An unset TZ is restored as unset, not as an empty string, since the two can select different
  // zones. Without the restore, later tests in this process would run in the last case's zone.
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(SmtpHeaders, MessageIdRandomWithTheSendersDomain) {
  // The domain is what follows the last "@". When that is missing, empty, or has a space, a ">" or
  // dots at its ends, the address literal given as second argument takes its place.
  struct Case {
    const char* sender;
    const char* right;
  } cases[] = {
      {"alert@example.com", "example.com"},
      {"a@b@mail.lab", "mail.lab"},
      {"no-domain", "[192.0.2.7]"},
      {"x@", "[192.0.2.7]"},
      {"x@bad domain>", "[192.0.2.7]"},
      {"x@.dots..", "[192.0.2.7]"},
  };
  for (const Case& c : cases) {
    const std::string id = NewMessageId(c.sender, "[192.0.2.7]");
    SCOPED_TRACE(id);
    // An id is "<", 32 hex digits, "@", the right side and ">". The size is asserted first because
    // substr(33), which starts at the "@", throws on a shorter string.
    ASSERT_GT(id.size(), 34u);
    EXPECT_EQ(id.front(), '<');
    EXPECT_EQ(id.substr(33), std::string("@") + c.right + ">");
    for (char h : id.substr(1, 32)) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(h)));
  }
  // Both calls get the same arguments, so the difference can come only from the generated digits.
  EXPECT_NE(NewMessageId("a@b.c", "x"), NewMessageId("a@b.c", "x"));
}

TEST(SmtpHeaders, AddressLiteralOfTheLocalEnd) {
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  inet_pton(AF_INET, "192.168.77.10", &v4.sin_addr);
  EXPECT_EQ(AddressLiteral(reinterpret_cast<sockaddr*>(&v4)), "[192.168.77.10]");
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  inet_pton(AF_INET6, "2001:db8::1", &v6.sin6_addr);
  EXPECT_EQ(AddressLiteral(reinterpret_cast<sockaddr*>(&v6)), "[IPv6:2001:db8::1]");
  // An IPv4 address mapped into IPv6 is written as plain IPv4, without the "IPv6:" tag.
  inet_pton(AF_INET6, "::ffff:10.0.0.9", &v6.sin6_addr);
  EXPECT_EQ(AddressLiteral(reinterpret_cast<sockaddr*>(&v6)), "[10.0.0.9]");
  // Any other family, like a null pointer, yields an empty string.
  sockaddr other{};
  other.sa_family = AF_UNIX;
  EXPECT_EQ(AddressLiteral(&other), "");
  EXPECT_EQ(AddressLiteral(nullptr), "");
}

TEST(SmtpReplyParse, LinesCollectedUntilTheLastOne) {
  // Consumed counts the bytes up to and including the final line end, so the caller can drop them
  // and keep the rest: three lines of 7 bytes make 21 and "NEXT" stays. The text keeps its inner
  // line ends but loses the last one.
  struct Case {
    std::string input;
    bool complete;
    int code;
    std::string text;
    size_t consumed;
  } cases[] = {
      {"220 ready\r\n", true, 220, "220 ready", 11},
      {"250-a\r\n250-b\r\n250 c\r\nNEXT", true, 250, "250-a\r\n250-b\r\n250 c", 21},
      {"250-a\r\n250-b\r\n", false, 0, "", 0},  // continuation lines only: wait for more
      {"250 partial", false, 0, "", 0},         // no LF yet
      {"", false, 0, "", 0},
      {"250\r\n", true, 250, "250", 5},               // fourth byte CR: a last line
      {"25\n354 go\n", true, 354, "25\n354 go", 10},  // a line of 3 bytes or fewer is skipped over
      {"2x0 odd\r\n", true, 0, "2x0 odd", 9},         // not three digits: no code
      {"550 no\n", true, 550, "550 no", 7},           // bare LF ends a line too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto reply = TakeSmtpReply(c.input);
    ASSERT_EQ(reply.has_value(), c.complete);
    // For an incomplete reply the remaining columns of the case are not compared.
    if (!reply) continue;
    EXPECT_EQ(reply->code, c.code);
    EXPECT_EQ(reply->text, c.text);
    EXPECT_EQ(reply->consumed, c.consumed);
  }
}

TEST(SmtpControlBytes, EveryControlByteCounts) {
  for (int b = 0; b < 256; ++b) {
    // Byte 0 is put inside the string too, so both functions have to go by length and not stop at
    // NUL. Bytes from 128 up must pass, or UTF-8 text would be changed.
    std::string text = "a@b" + std::string(1, static_cast<char>(b)) + ".c";
    bool control = b < 32 || b == 127;
    EXPECT_EQ(HasControlByte(text), control) << b;
    EXPECT_EQ(WithoutControlBytes(text), control ? "a@b .c" : text) << b;
  }
}

TEST(SmtpSendArguments, RefusedBeforeAnyConnection) {
  // Missing texts, and addresses that would split a command: 0, and nothing is resolved or sent
  // (the server name could not be resolved anyway: it is in the reserved .invalid domain).
  char log[256];
  // Filled beforehand so that a call that leaves the log untouched cannot pass for one that
  // cleared it.
  std::memset(log, 'x', sizeof log);
  EXPECT_EQ(SmtpSend(nullptr, 465, "a@b.c", "p", "d@e.f", "s", "b", log, sizeof log, ""), 0);
  EXPECT_STREQ(log, "");
  struct Case {
    const char* sender;
    const char* recipient;
  } cases[] = {
      {"a@b.c\r\nRCPT TO:<x@y.z>", "d@e.f"}, {"a@b.c", "d@e.f>\nDATA"}, {"a@b.c", "d@e.f\t"}};
  for (const Case& c : cases) {
    // Filled again for each case, or the previous case's message could satisfy the check.
    std::memset(log, 'x', sizeof log);
    EXPECT_EQ(SmtpSend("mail.invalid", 465, c.sender, "secret-pw", c.recipient, "s", "b", log,
                       sizeof log, ""),
              0);
    std::string text = log;
    // The whole log is compared, so it may contain neither the password nor the refused address.
    EXPECT_EQ(text, "[EMAIL SMTP] ERRORE: indirizzo con caratteri di controllo, invio annullato\n")
        << c.sender;
  }
}

}  // namespace
}  // namespace tarvolis::mail
