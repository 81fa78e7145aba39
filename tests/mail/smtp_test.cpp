// The pure parts of the SMTP client: Base64, the data block, reply parsing, control bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mail/smtp_tls.h"

namespace tarvolis::mail {
namespace {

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
         std::string out;
         for (int i = 0; i < 20; ++i) out += "YWFh";
         return out;
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(Base64Encode(c.in), c.out) << c.in;
}

TEST(SmtpDataBlock, DotsDoubledAndEndedOnce) {
  const std::string head =
      "From: <a@b.c>\r\nTo: <d@e.f>\r\nSubject: S\r\nMIME-Version: 1.0\r\n"
      "Content-Type: text/plain; charset=utf-8\r\n\r\n";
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
  for (const Case& c : cases)
    EXPECT_EQ(BuildDataBlock("a@b.c", "d@e.f", "S", c.body), head + c.wire) << c.body;
}

TEST(SmtpDataBlock, SubjectLineBreaksStayOnTheSubjectLine) {
  std::string block = BuildDataBlock("a@b.c", "d@e.f", "x\r\nBcc: z@y.w\n\t\x7f", "");
  EXPECT_NE(block.find("\r\nSubject: x  Bcc: z@y.w   \r\nMIME-Version"), std::string::npos)
      << block;
  EXPECT_EQ(block.find("\r\nBcc:"), std::string::npos);
  // A leading dot in the header block (from a subject) is stuffed like any other.
  EXPECT_EQ(DotStuff(".a\n.b"), "..a\n..b");
}

TEST(SmtpReplyParse, LinesCollectedUntilTheLastOne) {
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
    if (!reply) continue;
    EXPECT_EQ(reply->code, c.code);
    EXPECT_EQ(reply->text, c.text);
    EXPECT_EQ(reply->consumed, c.consumed);
  }
}

TEST(SmtpControlBytes, EveryControlByteCounts) {
  for (int b = 0; b < 256; ++b) {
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
  std::memset(log, 'x', sizeof log);
  EXPECT_EQ(SmtpSend(nullptr, 465, "a@b.c", "p", "d@e.f", "s", "b", log, sizeof log, ""), 0);
  EXPECT_STREQ(log, "");
  struct Case {
    const char* sender;
    const char* recipient;
  } cases[] = {
      {"a@b.c\r\nRCPT TO:<x@y.z>", "d@e.f"}, {"a@b.c", "d@e.f>\nDATA"}, {"a@b.c", "d@e.f\t"}};
  for (const Case& c : cases) {
    std::memset(log, 'x', sizeof log);
    EXPECT_EQ(SmtpSend("mail.invalid", 465, c.sender, "secret-pw", c.recipient, "s", "b", log,
                       sizeof log, ""),
              0);
    std::string text = log;
    EXPECT_EQ(text, "[EMAIL SMTP] ERRORE: indirizzo con caratteri di controllo, invio annullato\n")
        << c.sender;
  }
}

}  // namespace
}  // namespace tarvolis::mail
