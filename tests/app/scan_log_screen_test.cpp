// SALVA LOG in the real program: the scan log it writes is UTF-8 that iconv accepts, with the
// middle dot and an accented manufacturer name as characters and LF line ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.h"
#include "tests/support/screen_harness.h"
#include "tests/support/time_limits.h"

namespace tarvolis::test {
namespace {

// The first scan log in LOG/, once one is there (written whole: its temporary file is renamed).
std::optional<std::string> ScanLogPath(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/LOG", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("scan_log_") && !name.ends_with(".tmp")) return entry.path().string();
  }
  return std::nullopt;
}

TEST(SaveScanLog, WritesUtf8WithTheMiddleDotAndLfLines) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ProgramOptions options;
  options.files.push_back({"log_fixture.txt",
                           "cycle=2\n"
                           "device\nip=192.168.77.5\nmac=58:B5:68:77:00:05\n"
                           "vendor=SECURITAS DIRECT ESPA\xC3\x91" "A, SAU\n"
                           "host=pc1|pc1.local\nprobe=ARP|mDNS\n"});
  options.env.emplace_back("TARVOLIS_TEST_FIXTURE", "log_fixture.txt");
  ProgramUnderTest program(display, options);
  ASSERT_TRUE(program.started()) << program.error();
  ASSERT_TRUE(program.WaitForWindow(kPatienceMs)) << "no window; output:\n" << program.Output();

  // SALVA LOG, clicked again every two seconds should a click land before the first frame.
  std::optional<std::string> path;
  const auto start = std::chrono::steady_clock::now();
  while (!path && MsSince(start) < kPatienceMs && program.Running()) {
    program.Click(80, 690);
    WaitUntil([&] { return (path = ScanLogPath(program.folder())).has_value(); }, 2000, 50);
  }
  ASSERT_TRUE(path.has_value()) << "no scan log after " << MsSince(start) << " ms of clicks\n" << program.Output();

  const std::string check = "iconv -f UTF-8 -t UTF-8 '" + *path + "' > /dev/null";
  EXPECT_EQ(std::system(check.c_str()), 0) << "not UTF-8: " << *path;
  const std::optional<std::string> bytes = ReadFileBytes(*path);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_NE(bytes->find("SECURITAS DIRECT ESPA\xC3\x91" "A, SAU     | pc1\xC2\xB7pc1.local\n"),
            std::string::npos)
      << *bytes;
  EXPECT_NE(bytes->find("| ARP\xC2\xB7mDNS\n"), std::string::npos) << *bytes;
  EXPECT_EQ(bytes->find('\r'), std::string::npos) << "CR in the log";
  EXPECT_TRUE(bytes->starts_with("LOG SCANSIONE RETE - BUILD ")) << *bytes;
}

}  // namespace
}  // namespace tarvolis::test
