// The block-list download's whole-transfer limit, against the list server on loopback (a
// certificate made for 127.0.0.1 here). Runs only in a loopback-only namespace.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mail/blacklist.h"
#include "tests/support/lab_guard.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_limits.h"

namespace tarvolis::mail {
namespace {

// The list server of the mail fixtures on loopback ports, stopped with the test.
class LoopbackListServer {
 public:
  explicit LoopbackListServer(const test::TempFolder& dir) {
    const std::string cert = dir / "cert.pem", key = dir / "key.pem";
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
                             " -addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " +
                             cert + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) return;
    caFile_ = cert;
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      const std::string script = std::string(TARVOLIS_FIXTURES) + "/mail/list_server.py";
      execl("/usr/bin/python3", "python3", script.c_str(), cert.c_str(), key.c_str(), "18443",
            "18080", "18081", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    // The server prints its line once every port listens. The pipe stays open while it runs, so
    // that its output never meets a closed pipe.
    output_ = out[0];
    std::string line;
    char c = 0;
    while (pid_ > 0 && line.size() < 256 && read(output_, &c, 1) == 1 && c != '\n') line += c;
    ready_ = line.find("listening") != std::string::npos;
  }
  ~LoopbackListServer() {
    Stop();
    if (output_ >= 0) close(output_);
  }
  // Ends the server, and with it every connection it holds.
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  bool ready() const { return ready_; }
  const std::string& caFile() const { return caFile_; }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool ready_ = false;
  std::string caFile_;
};

TEST(BlacklistTransferLimit, TricklingServerEndsAtTheLimitLikeATimeOut) {
  if (!test::InLoopbackOnlyNamespace()) GTEST_SKIP() << "needs a loopback-only namespace (unshare -n)";
  test::TempFolder dir;
  LoopbackListServer server(dir);
  ASSERT_TRUE(server.ready());
  char message[256];
  // The same server answers a whole list at once: the failure below is the limit's. That download
  // ends by itself; its limit is only there so that nothing else could end it.
  ASSERT_EQ(BlacklistCheck("https://127.0.0.1:18443/black.txt", "listed@mail.lab", message,
                           sizeof message, server.caFile(), static_cast<int>(test::kPatienceMs)),
            1)
      << message;

  constexpr int kLimitMs = 3000;
  int result = 0;
  const int64_t ms = test::RunEndingWithin(
      kLimitMs, "the download of a trickling list",
      [&] {
        result = BlacklistCheck("https://127.0.0.1:18443/trickle.txt", "listed@mail.lab", message,
                                sizeof message, server.caFile(), kLimitMs);
      },
      [&server] { server.Stop(); });  // its connection goes with it
  EXPECT_EQ(result, 255);
  // CURLE_OPERATION_TIMEDOUT: the message of every time-out of the download.
  EXPECT_STREQ(message, "Download blacklist fallito: 28");
  // Two bytes a second never trip the 15 s stall limit; only the 3 s limit ends it.
  EXPECT_GE(ms, kLimitMs - 500);
  EXPECT_LT(ms, test::EndsWithinMs(kLimitMs));
}

}  // namespace
}  // namespace tarvolis::mail
