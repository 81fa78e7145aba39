// The block-list check against the lab's list server (https with the lab CA's certificate, clear
// http beside it, and a port that accepts and never answers).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "mail/blacklist.h"
#include "tests/mail/smtp_lab_paths.h"
#include "tests/support/time_limits.h"

namespace tarvolis::mail {
namespace {

struct Checked {
  int result = -1;
  std::string message;
};

Checked Check(const std::string& url, const char* email, const std::string& caFile) {
  char message[2048];
  Checked c;
  c.result = BlacklistCheck(url.c_str(), email, message, sizeof message, caFile);
  c.message = message;
  return c;
}

constexpr const char* kNotListed = "Controllo blacklist completato: email non presente";
constexpr const char* kListed = "Email presente nella blacklist remota";

TEST(MailBlacklistLab, ListedAndUnlistedAddresses) {
  struct Case {
    const char* url;
    const char* email;
    int result;
    const char* message;
  } cases[] = {
      // black.txt: byte-order mark, CR LF, mixed case, blanks around, "#" and ";" lines, a last
      // line without a line end.
      {"https://list.mail.lab/black.txt", "listed@mail.lab", 1, kListed},
      {"https://list.mail.lab/black.txt", "  LISTED@Mail.lab\t", 1, kListed},
      {"https://list.mail.lab/black.txt", "other@mail.lab", 1, kListed},
      {"https://list.mail.lab/black.txt", "last@mail.lab", 1, kListed},
      {"https://list.mail.lab/black.txt", "hash@mail.lab", 0, kNotListed},
      {"https://list.mail.lab/black.txt", "semi@mail.lab", 0, kNotListed},
      {"https://list.mail.lab/black.txt", "nobody@mail.lab", 0, kNotListed},
      {"https://list.mail.lab/empty.txt", "listed@mail.lab", 0, kNotListed},
      // Exactly 1 MiB is read whole (the address is its last line); one byte more is refused.
      {"https://list.mail.lab/exact.txt", "tail@mail.lab", 1, kListed},
      {"https://list.mail.lab/big.txt", "tail@mail.lab", 255, "Blacklist troppo grande"},
      {"https://list.mail.lab/missing.txt", "listed@mail.lab", 255, "Server blacklist: HTTP 404"},
      // The certificate's IP form; a redirect that stays on https is followed.
      {"https://192.168.77.76/black.txt", "listed@mail.lab", 1, kListed},
      {"https://list.mail.lab/to-https", "listed@mail.lab", 1, kListed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " " + c.email);
    Checked got = Check(c.url, c.email, test::MailLabCaFile());
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(got.message, c.message);
  }
}

TEST(MailBlacklistLab, ClearHttpAndUncheckedCertificatesAreRefused) {
  struct Case {
    const char* url;
    std::string caFile;
  } cases[] = {
      // The clear list holds the address: a fetch that followed would answer 1.
      {"http://list.mail.lab:8080/black.txt", test::MailLabCaFile()},
      {"https://list.mail.lab/to-http", test::MailLabCaFile()},
      // A name the certificate does not carry, and a CA that nothing trusts.
      {"https://alias.mail.lab/black.txt", test::MailLabCaFile()},
      // A redirect to a server whose certificate names it in the CN only: the connection after
      // the redirect is checked as the first one.
      {"https://list.mail.lab/to-cnonly", test::MailLabCaFile()},
      {"https://list.mail.lab/black.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Checked got = Check(c.url, "listed@mail.lab", c.caFile);
    EXPECT_EQ(got.result, 255);
    EXPECT_EQ(got.message.rfind("Download blacklist fallito: ", 0), 0u) << got.message;
  }
}

TEST(MailBlacklistLab, SilentServerEndsWithinTheTimeLimit) {
  // The port accepts and never answers: the download ends at the limit of its connect phase,
  // which holds the TLS handshake.
  constexpr int64_t kConnectPhaseLimitMs = 20000;
  auto start = std::chrono::steady_clock::now();
  Checked got =
      Check("https://list.mail.lab:8443/black.txt", "listed@mail.lab", test::MailLabCaFile());
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(got.result, 255);
  EXPECT_EQ(got.message.rfind("Download blacklist fallito: ", 0), 0u) << got.message;
  EXPECT_LT(seconds * 1000, static_cast<double>(test::EndsWithinMs(kConnectPhaseLimitMs)));
}

TEST(MailBlacklistLab, ExportTakesTheCaFromTheInstallation) {
  test::UseMailLabInstallation();
  char message[128];
  EXPECT_EQ(email_blacklist_check_native("https://list.mail.lab/black.txt", "Listed@mail.lab",
                                         message, sizeof message),
            1)
      << message;
}

}  // namespace
}  // namespace tarvolis::mail
