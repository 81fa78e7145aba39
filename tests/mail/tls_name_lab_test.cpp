// The two TLS connections of the mail library, the block-list download and SMTP, against the lab's
// servers with two certificates of the lab CA each: one naming the server in its subjectAltName,
// one naming it only in the subject's CN. Both connections follow one rule: the CN alone is
// refused.
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "mail/blacklist.h"
#include "mail/smtp_tls.h"
#include "tests/mail/lab_tls_client.h"
#include "tests/mail/smtp_lab_paths.h"

namespace tarvolis::mail {
namespace {

// True when a TLS client trusting the lab CA, with no name check, completes a handshake with
// the server: its certificate is otherwise good, so a refusal is the name rule's.
bool ChainVerifies(const char* host, int port) {
  return test::LabHandshake(
      host, port,
      [](SSL_CTX* ctx) {
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
        return SSL_CTX_load_verify_locations(ctx, test::MailLabCaFile().c_str(), nullptr) == 1;
      },
      [](SSL* ssl) { return SSL_get_verify_result(ssl) == X509_V_OK; });
}

struct Outcome {
  int result = -1;
  std::string text;  // the check's message, or the SMTP log
};

Outcome CheckList(const char* host, int port) {
  const std::string url = "https://" + std::string(host) + ":" + std::to_string(port) + "/black.txt";
  char message[512];
  Outcome o;
  o.result = BlacklistCheck(url.c_str(), "listed@mail.lab", message, sizeof message,
                            test::MailLabCaFile());
  o.text = message;
  return o;
}

Outcome SendMail(const char* host, int port) {
  const std::string to = "tlsname-" + std::to_string(port) + "-" + std::to_string(getpid()) +
                         "@mail.lab";
  std::vector<char> log(16384);
  Outcome o;
  o.result = SmtpSend(host, port, "lab.sender@mail.lab", "lab-Secret-7", to.c_str(), "s", "b\r\n",
                      log.data(), static_cast<int>(log.size()), test::MailLabCaFile());
  o.text = log.data();
  return o;
}

TEST(MailTlsNameLab, BothConnectionsRefuseANameFoundOnlyInTheCn) {
  struct Case {
    const char* name;
    Outcome (*connect)(const char* host, int port);
    const char* host;
    int port;
    bool accepted;
  } cases[] = {
      {"block list, subjectAltName", &CheckList, "list.mail.lab", 443, true},
      {"block list, CN only", &CheckList, "list.mail.lab", 4443, false},
      {"mail, subjectAltName", &SendMail, "smtp.mail.lab", 465, true},
      {"mail, CN only", &SendMail, "smtp.mail.lab", 5465, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ChainVerifies(c.host, c.port)) << "the certificate itself must be trusted";
    const Outcome o = c.connect(c.host, c.port);
    const bool list = c.connect == &CheckList;
    // The block list's message, or the mail log's TLS line.
    const size_t tls = list ? 0 : o.text.find("TLS");
    const size_t from = tls == std::string::npos ? 0 : o.text.rfind('\n', tls) + 1;
    std::cout << "[certificate] " << c.name << ": " << (o.result == 1 ? "accepted" : "refused")
              << " (result " << o.result << "; " << o.text.substr(from, o.text.find('\n', from) - from)
              << ")\n";
    if (c.accepted) {
      EXPECT_EQ(o.result, 1) << o.text;
      continue;
    }
    if (list) {
      // Refused like any failed download: no answer, the address is not taken as listed.
      EXPECT_EQ(o.result, 255);
      EXPECT_EQ(o.text.rfind("Download blacklist fallito: ", 0), 0u) << o.text;
    } else {
      EXPECT_EQ(o.result, 0);
      EXPECT_NE(o.text.find("ERRORE handshake/certificato TLS: "), std::string::npos) << o.text;
      EXPECT_NE(o.text.find("hostname mismatch"), std::string::npos) << o.text;
      EXPECT_EQ(o.text.find("SERVER:"), std::string::npos) << o.text;
    }
  }
}

}  // namespace
}  // namespace tarvolis::mail
