// The SMTP client against the lab's scripted implicit-TLS server, which records every byte it
// received after the handshake into a file named after the recipient and notes for every
// connection whether its handshake failed.
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mail/smtp_tls.h"
#include "tests/mail/lab_tls_client.h"
#include "tests/mail/smtp_lab_paths.h"
#include "tests/support/mime_decode.h"
#include "tests/support/time_limits.h"

namespace tarvolis::mail {
namespace {

using test::MailLabCaFile;
using test::MailLabSessions;

constexpr const char* kUser = "lab.sender@mail.lab";
constexpr const char* kPassword = "lab-Secret-7";
// Base64 of the two, as the wire must carry them and the log must never show them.
constexpr const char* kUserB64 = "bGFiLnNlbmRlckBtYWlsLmxhYg==";
constexpr const char* kPasswordB64 = "bGFiLVNlY3JldC03";

// A recipient address of this run only, so each case finds its own recorded session.
std::string Recipient(const std::string& local) {
  return local + "-" + std::to_string(getpid()) + "@mail.lab";
}

std::string SessionPath(const std::string& recipient) {
  return MailLabSessions() + "/" + recipient + ".txt";
}

// The recorded session, waiting for the server to write it after the close ("" when it never
// comes).
std::string RecordedSession(const std::string& recipient) {
  std::string path = SessionPath(recipient);
  EXPECT_TRUE(test::WaitUntil([&] { return std::filesystem::exists(path); }, test::kPatienceMs, 20))
      << "the server never wrote " << path;
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

struct Sent {
  int result = -1;
  std::string log;
};

Sent Send(const char* server, int port, const std::string& recipient, const std::string& subject,
          const std::string& body, const char* user = kUser, const char* password = kPassword) {
  std::vector<char> log(16384, 'x');
  Sent s;
  s.result = SmtpSend(server, port, user, password, recipient.c_str(), subject.c_str(),
                      body.c_str(), log.data(), static_cast<int>(log.size()), MailLabCaFile());
  s.log = log.data();
  return s;
}

void ExpectNoSecrets(const std::string& log) {
  for (const char* secret : {kUser, kPassword, kUserB64, kPasswordB64, "lab.sender"})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
}

// The scanner's own address in the lab, which the client greets with.
constexpr const char* kScannerLiteral = "[192.168.77.10]";

// The commands the client sends up to DATA.
std::string Commands(const std::string& recipient, bool eightBit = true) {
  return std::string("EHLO ") + kScannerLiteral + "\r\nAUTH LOGIN\r\n" + kUserB64 + "\r\n" +
         kPasswordB64 + "\r\nMAIL FROM:<" + kUser + ">" + (eightBit ? " BODY=8BITMIME" : "") +
         "\r\nRCPT TO:<" + recipient + ">\r\nDATA\r\n";
}

// A recorded session cut into its commands up to DATA, the data block and what followed it.
struct Recorded {
  std::string commands, data, after;
};
Recorded Split(const std::string& session) {
  Recorded r;
  const size_t data = session.find("\r\nDATA\r\n");
  if (data == std::string::npos) return {session, "", ""};
  r.commands = session.substr(0, data + 8);
  const size_t end = session.find("\r\n.\r\n", data + 8);
  r.data = session.substr(data + 8,
                          end == std::string::npos ? std::string::npos : end + 5 - data - 8);
  if (end != std::string::npos) r.after = session.substr(end + 5);
  return r;
}

// The headers every message carries, once each and nothing else; a Date of about now and a
// Message-ID of the sender's domain; the Subject decoded back to `subject`.
void ExpectHeaders(const test::ReceivedMessage& m, const std::string& recipient,
                   const std::string& subject, bool eightBit) {
  const char* names[] = {"From",         "To",           "Subject",
                         "Date",         "Message-ID",   "MIME-Version",
                         "Content-Type", "Content-Transfer-Encoding"};
  for (const char* name : names) EXPECT_EQ(m.Count(name), 1u) << name;
  EXPECT_EQ(m.fields.size(), std::size(names));
  EXPECT_EQ(m.Value("From"), std::string("<") + kUser + ">");
  EXPECT_EQ(m.Value("To"), "<" + recipient + ">");
  EXPECT_EQ(test::DecodeHeaderValue(m.Value("Subject")), subject);
  EXPECT_EQ(m.Value("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(m.Value("Content-Transfer-Encoding"), eightBit ? "8bit" : "quoted-printable");
  EXPECT_TRUE(std::regex_match(m.Value("Message-ID"), std::regex("<[0-9A-F]{32}@mail\\.lab>")))
      << m.Value("Message-ID");
  // "Sat, 26 Dec 2026 19:25:41 +0100": read back, it is the time of sending.
  const std::string date = m.Value("Date");
  std::smatch d;
  ASSERT_TRUE(std::regex_match(date, d,
                               std::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun), (\\d\\d) "
                                          "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                          "(\\d{4}) (\\d\\d):(\\d\\d):(\\d\\d) ([+-])(\\d\\d)(\\d\\d)")))
      << date;
  const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  tm t{};
  t.tm_mday = std::stoi(d[2]);
  t.tm_mon = static_cast<int>(months.find(d[3].str()) / 3);
  t.tm_year = std::stoi(d[4]) - 1900;
  t.tm_hour = std::stoi(d[5]);
  t.tm_min = std::stoi(d[6]);
  t.tm_sec = std::stoi(d[7]);
  const long zone = (std::stoi(d[9]) * 60 + std::stoi(d[10])) * 60 * (d[8] == "-" ? -1 : 1);
  const time_t sent = timegm(&t) - zone;
  EXPECT_LT(std::labs(static_cast<long>(time(nullptr) - sent)), 120L) << date;
  tm check{};
  gmtime_r(&sent, &check);
  static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  EXPECT_EQ(d[1].str(), kDays[check.tm_wday]) << date;
}

// The lines the server wrote for its connections on a port.
std::vector<std::string> Connections(int port) {
  std::ifstream in(MailLabSessions() + "/connections-" + std::to_string(port) + ".log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines a port's log gained since `before` lines, once the server has written one.
std::vector<std::string> NewConnections(int port, size_t before) {
  std::vector<std::string> lines;
  test::WaitUntil([&] {
    lines = Connections(port);
    return lines.size() > before;
  }, test::kPatienceMs, 20);
  return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(before, lines.size())),
                                  lines.end());
}

// True when a client of TLS 1.1 only (at security level 0) completes a handshake with the
// server: the TLS 1.1 row then tests the client's refusal, not a broken server.
bool ServerSpeaksTls11(const char* host, int port) {
  return test::LabHandshake(
      host, port,
      [](SSL_CTX* ctx) {
        return SSL_CTX_set_min_proto_version(ctx, TLS1_1_VERSION) == 1 &&
               SSL_CTX_set_max_proto_version(ctx, TLS1_1_VERSION) == 1 &&
               SSL_CTX_set_cipher_list(ctx, "DEFAULT:@SECLEVEL=0") == 1;
      },
      [](SSL* ssl) { return SSL_version(ssl) == TLS1_1_VERSION; });
}

TEST(MailSmtpLab, MessageArrivesWithItsHeadersAndDecodesByteExact) {
  const std::string italian =
      "Nuovo accesso: SECURITAS DIRECT ESPA\xC3\x91" "A, SAU 192.168.77.5 58:B5:68:77:00:05";
  struct Case {
    const char* local;
    const char* server;
    int port;
    std::string subject;
    std::string body;
    std::string wireBody;  // the end of the data block as the server must receive it
    bool eightBit;
  } cases[] = {
      {"plain", "smtp.mail.lab", 465, "Nuovo accesso: Lab 192.168.77.5 AA:BB",
       ".start\r\nmiddle\r\n..two\r\nend\r\n",
       "\r\n\r\n..start\r\nmiddle\r\n...two\r\nend\r\n.\r\n", true},
      {"noend", "smtp.mail.lab", 465, italian, "Vendor: \xC3\xA8 caf\xC3\xA9\r\n.",
       "\r\n\r\nVendor: \xC3\xA8 caf\xC3\xA9\r\n..\r\n.\r\n", true},
      {"empty", "smtp.mail.lab", 465, italian, "", "\r\n\r\n.\r\n", true},
      // 251 to RCPT TO is accepted as well; the certificate's IP form is checked by address.
      {"forward", "192.168.77.75", 465, "s", "a\r\n", "\r\n\r\na\r\n.\r\n", true},
      // A strict server without 8BITMIME refuses the parameter and 8-bit bytes: the body goes
      // as quoted-printable.
      {"strict", "smtp.mail.lab", 6465, italian,
       "Vendor: SECURITAS DIRECT ESPA\xC3\x91" "A, SAU\r\n.x",
       "\r\n\r\nVendor: SECURITAS DIRECT ESPA=C3=91A, SAU\r\n..x\r\n.\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    std::string to = Recipient(c.local);
    Sent s = Send(c.server, c.port, to, c.subject, c.body);
    EXPECT_EQ(s.result, 1) << s.log;
    const Recorded r = Split(RecordedSession(to));
    EXPECT_EQ(r.commands, Commands(to, c.eightBit));
    EXPECT_EQ(r.after, "QUIT\r\n");
    EXPECT_TRUE(r.data.ends_with(c.wireBody)) << r.data;
    const std::optional<test::ReceivedMessage> m = test::ParseDataBlock(r.data);
    ASSERT_TRUE(m.has_value()) << r.data;
    ExpectHeaders(*m, to, c.subject, c.eightBit);
    // The mail library ends the last line; an empty body stays empty.
    const std::string ended =
        c.body.empty() || c.body.ends_with("\r\n") ? c.body : c.body + "\r\n";
    EXPECT_EQ(c.eightBit ? m->body : test::DecodeQuotedPrintable(m->body), ended);
    if (!c.eightBit) {
      for (char b : r.data) ASSERT_LT(static_cast<unsigned char>(b), 128) << r.data;
    }
    ExpectNoSecrets(s.log);
  }
}

TEST(MailSmtpLab, LogFollowsTheDialogueInOrder) {
  std::string to = Recipient("logorder");
  Sent s = Send("smtp.mail.lab", 465, to, "s", "b\r\n");
  ASSERT_EQ(s.result, 1) << s.log;
  const char* expected[] = {
      "[EMAIL SMTP] TCP connesso a smtp.mail.lab:465\n",
      "[EMAIL SMTP] Handshake TLS e certificato completati\n",
      "[EMAIL SMTP] SERVER: 220 smtp.mail.lab ready\n",
      "[EMAIL SMTP] Invio comando: EHLO\n",
      // The EHLO reply came in three records: one log line, its line breaks kept.
      "[EMAIL SMTP] SERVER: 250-smtp.mail.lab\r\n250-AUTH LOGIN\r\n250 8BITMIME\n",
      "[EMAIL SMTP] Invio comando: AUTH LOGIN\n",
      "[EMAIL SMTP] Invio comando: USERNAME (base64)\n",
      "[EMAIL SMTP] Invio comando: PASSWORD (base64 protetta da TLS)\n",
      "[EMAIL SMTP] SERVER: 235 2.7.0 Authentication successful\n",
      "[EMAIL SMTP] Invio comando: MAIL FROM\n",
      // The server echoes the sender: the log masks it.
      "[EMAIL SMTP] SERVER: 250 2.1.0 Sender <***> ok\n",
      "[EMAIL SMTP] Invio comando: RCPT TO\n",
      "[EMAIL SMTP] Invio comando: DATA\n",
      "[EMAIL SMTP] SERVER: 250 2.0.0 Ok: queued\n",
      "[EMAIL SMTP] INVIO COMPLETATO CON SUCCESSO\n",
      "[EMAIL SMTP] Invio comando: QUIT\n",
      "[EMAIL SMTP] SERVER: 221 2.0.0 Bye\n",
  };
  size_t at = 0;
  for (const char* line : expected) {
    size_t found = s.log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << s.log;
    at = found + std::strlen(line);
  }
  EXPECT_EQ(at, s.log.size()) << s.log;
  ExpectNoSecrets(s.log);
}

TEST(MailSmtpLab, UntrustedOrMisnamedServerGetsNothing) {
  ASSERT_TRUE(ServerSpeaksTls11("smtp.mail.lab", 4465)) << "the TLS 1.1 server does not offer it";
  struct Case {
    const char* name;
    const char* server;
    int port;
    const char* reason;  // in the handshake/certificate line
  } cases[] = {
      {"selfsigned", "smtp.mail.lab", 2465, "self-signed certificate"},
      {"selfsignedip", "192.168.77.75", 2465, "self-signed certificate"},
      {"misnamed", "wrong.mail.lab", 465, "hostname mismatch"},
      {"expired", "smtp.mail.lab", 3465, "certificate has expired"},
      {"tls11", "smtp.mail.lab", 4465, "protocol"},
      // The name is in the subject's CN only, not in a subjectAltName.
      {"cnonly", "smtp.mail.lab", 5465, "hostname mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string to = Recipient(std::string("tls") + c.name);
    const size_t before = Connections(c.port).size();
    Sent s = Send(c.server, c.port, to, "s", "b\r\n");
    EXPECT_EQ(s.result, 0);
    const size_t line = s.log.find("[EMAIL SMTP] ERRORE handshake/certificato TLS: ");
    ASSERT_NE(line, std::string::npos) << s.log;
    EXPECT_NE(s.log.find(c.reason, line), std::string::npos) << s.log;
    EXPECT_EQ(s.log.find("SERVER:"), std::string::npos) << s.log;
    ExpectNoSecrets(s.log);
    // The server saw one connection, which ended in the handshake: not a byte passed it.
    const std::vector<std::string> seen = NewConnections(c.port, before);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].starts_with("handshake failed")) << seen[0];
    EXPECT_FALSE(std::filesystem::exists(SessionPath(to)));
  }
}

TEST(MailSmtpLab, SilentServerEndsAfterTheSocketTimeOut) {
  // The list server's port 8443 accepts connections and never says a word: the handshake's
  // receive ends at the socket's time-out.
  constexpr int64_t kSocketTimeoutMs = 30000;
  auto start = std::chrono::steady_clock::now();
  Sent s = Send("list.mail.lab", 8443, Recipient("silent"), "s", "b\r\n");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(s.result, 0);
  EXPECT_NE(s.log.find("[EMAIL SMTP] ERRORE socket durante handshake TLS: "), std::string::npos)
      << s.log;
  EXPECT_GT(seconds, 25.0);
  EXPECT_LT(seconds * 1000, static_cast<double>(test::EndsWithinMs(kSocketTimeoutMs)));
}

TEST(MailSmtpLab, SystemStoreAloneDoesNotTrustTheLabCa) {
  std::string to = Recipient("nocafile");
  std::vector<char> log(4096);
  EXPECT_EQ(
      SmtpSend("smtp.mail.lab", 465, kUser, kPassword, to.c_str(), "s", "b", log.data(), 4096, ""),
      0);
  EXPECT_NE(std::string(log.data()).find("ERRORE handshake/certificato TLS: "), std::string::npos);
}

TEST(MailSmtpLab, LineBreaksNeverReachTheWire) {
  // A subject with a line break stays one header line.
  std::string to = Recipient("subject");
  Sent s = Send("smtp.mail.lab", 465, to, "Nuovo\r\nBcc: evil@mail.lab\n", "b\r\n");
  EXPECT_EQ(s.result, 1) << s.log;
  const std::optional<test::ReceivedMessage> m =
      test::ParseDataBlock(Split(RecordedSession(to)).data);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->Value("Subject"), "Nuovo  Bcc: evil@mail.lab ");
  EXPECT_EQ(m->Count("Bcc"), 0u);
  EXPECT_EQ(m->body, "b\r\n");

  // An address with a line break is refused before anything is sent: no second recipient.
  std::string evil = Recipient("evil");
  std::string injected = Recipient("victim") + ">\r\nRCPT TO:<" + evil;
  s = Send("smtp.mail.lab", 465, injected, "s", "b\r\n");
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(s.log.find("TCP connesso"), std::string::npos) << s.log;
  std::string sender = std::string(kUser) + "\r\nRCPT TO:<" + evil + ">";
  s = Send("smtp.mail.lab", 465, Recipient("victim2"), "s", "b\r\n", sender.c_str());
  EXPECT_EQ(s.result, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(SessionPath(evil)));
}

TEST(MailSmtpLab, RefusalsFailAndQuitDoesNotMatter) {
  struct Case {
    const char* local;
    const char* password;
    int result;
    const char* logged;
  } cases[] = {
      {"reject", kPassword, 0, "[EMAIL SMTP] ERRORE: risposta SMTP inattesa, codice 550\n"},
      {"badpass", "wrong-password", 0, "[EMAIL SMTP] ERRORE: risposta SMTP inattesa, codice 535\n"},
      {"dataerr", kPassword, 0, "[EMAIL SMTP] ERRORE: risposta SMTP inattesa, codice 554\n"},
      // The server closes after its 354: the data that is still being sent fails, and the
      // broken pipe does not end the process.
      {"hangup", kPassword, 0, "[EMAIL SMTP] ERRORE socket in scrittura: "},
      // The server closes instead of answering QUIT: the mail was accepted all the same.
      {"noquit", kPassword, 1, "[EMAIL SMTP] ERRORE socket in lettura TLS: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    // A body of 1 MiB: many TLS records, written after the server may have gone.
    Sent s = Send("smtp.mail.lab", 465, Recipient(c.local), "s", std::string(1 << 20, 'b'), kUser,
                  c.password);
    EXPECT_EQ(s.result, c.result) << s.log;
    EXPECT_NE(s.log.find(c.logged), std::string::npos) << s.log;
    EXPECT_EQ(s.log.find("wrong-password"), std::string::npos);
    EXPECT_EQ(s.log.find("d3JvbmctcGFzc3dvcmQ="), std::string::npos);
    ExpectNoSecrets(s.log);
  }
}

TEST(MailSmtpLab, LogIsCutToTheBufferAndOptional) {
  std::string full = Send("smtp.mail.lab", 465, Recipient("cutfull"), "s", "b").log;
  char small[41];
  std::memset(small, 'x', sizeof small);
  std::string to = Recipient("cut");
  EXPECT_EQ(SmtpSend("smtp.mail.lab", 465, kUser, kPassword, to.c_str(), "s", "b", small, 40,
                     MailLabCaFile()),
            1);
  EXPECT_EQ(std::string(small), full.substr(0, 39));
  EXPECT_EQ(small[40], 'x');

  to = Recipient("nolog");
  EXPECT_EQ(SmtpSend("smtp.mail.lab", 465, kUser, kPassword, to.c_str(), "s", "b", nullptr, 16384,
                     MailLabCaFile()),
            1);
  EXPECT_FALSE(RecordedSession(to).empty());
}

TEST(MailSmtpLab, ExportTakesTheCaFromTheInstallation) {
  test::UseMailLabInstallation();
  std::string to = Recipient("export");
  char log[4096];
  EXPECT_EQ(smtp_send_native("smtp.mail.lab", 465, kUser, kPassword, to.c_str(), "s", "b\r\n", log,
                             sizeof log),
            1)
      << log;
  EXPECT_FALSE(RecordedSession(to).empty());
}

}  // namespace
}  // namespace tarvolis::mail
