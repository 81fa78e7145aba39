// The SMTP client against the lab's scripted implicit-TLS server, which records every byte it
// received after the handshake into a file named after the recipient.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mail/smtp_tls.h"
#include "tests/mail/smtp_lab_paths.h"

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

// The recorded session, waiting a little for the server to write it after the close.
std::string RecordedSession(const std::string& recipient) {
  std::string path = SessionPath(recipient);
  for (int i = 0; i < 100 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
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

std::string Dialogue(const std::string& recipient, const std::string& data) {
  return std::string("EHLO Tarvolis\r\nAUTH LOGIN\r\n") + kUserB64 + "\r\n" + kPasswordB64 +
         "\r\nMAIL FROM:<" + kUser + ">\r\nRCPT TO:<" + recipient + ">\r\nDATA\r\n" + data +
         "QUIT\r\n";
}

std::string Headers(const std::string& recipient, const std::string& subjectLine) {
  return std::string("From: <") + kUser + ">\r\nTo: <" + recipient +
         ">\r\nSubject: " + subjectLine +
         "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
}

TEST(MailSmtpLab, MessageArrivesExactlyWithDotsDoubledAndOneEnd) {
  struct Case {
    const char* local;
    const char* server;
    std::string body;
    std::string wireBody;  // the body as the server must receive it, terminator included
  } cases[] = {
      {"plain", "smtp.mail.lab", ".start\r\nmiddle\r\n..two\r\nend\r\n",
       "..start\r\nmiddle\r\n...two\r\nend\r\n.\r\n"},
      {"noend", "smtp.mail.lab", "Vendor: \xC3\xA8 caf\xC3\xA9\r\n.",
       "Vendor: \xC3\xA8 caf\xC3\xA9\r\n..\r\n.\r\n"},
      {"empty", "smtp.mail.lab", "", ".\r\n"},
      // 251 to RCPT TO is accepted as well; the certificate's IP form is checked by address.
      {"forward", "192.168.77.75", "a\r\n", "a\r\n.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    std::string to = Recipient(c.local);
    Sent s = Send(c.server, 465, to, "Nuovo accesso: Lab 192.168.77.5 AA:BB", c.body);
    EXPECT_EQ(s.result, 1) << s.log;
    EXPECT_EQ(RecordedSession(to),
              Dialogue(to, Headers(to, "Nuovo accesso: Lab 192.168.77.5 AA:BB") + c.wireBody));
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
  struct Case {
    const char* name;
    const char* server;
    int port;
  } cases[] = {
      {"selfsigned", "smtp.mail.lab", 2465},
      {"selfsignedip", "192.168.77.75", 2465},
      {"misnamed", "wrong.mail.lab", 465},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string to = Recipient(std::string("tls") + c.name);
    Sent s = Send(c.server, c.port, to, "s", "b\r\n");
    EXPECT_EQ(s.result, 0);
    EXPECT_NE(s.log.find("[EMAIL SMTP] ERRORE handshake/certificato TLS: "), std::string::npos)
        << s.log;
    EXPECT_EQ(s.log.find("SERVER:"), std::string::npos) << s.log;
    ExpectNoSecrets(s.log);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(SessionPath(to)));
  }
}

TEST(MailSmtpLab, SilentServerEndsAfterTheSocketTimeOut) {
  // The list server's port 8443 accepts connections and never says a word.
  auto start = std::chrono::steady_clock::now();
  Sent s = Send("list.mail.lab", 8443, Recipient("silent"), "s", "b\r\n");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(s.result, 0);
  EXPECT_NE(s.log.find("[EMAIL SMTP] ERRORE socket durante handshake TLS: "), std::string::npos)
      << s.log;
  EXPECT_GT(seconds, 25.0);
  EXPECT_LT(seconds, 40.0);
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
  EXPECT_EQ(RecordedSession(to),
            Dialogue(to, Headers(to, "Nuovo  Bcc: evil@mail.lab ") + "b\r\n.\r\n"));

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
