/*
 * Checks that OpenInTextEditor hands xdg-open a file's absolute path, and refuses a missing file
 * or a folder. PATH and the working directory belong to the whole process, so the first case
 * restores both before any assertion can end it early.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

// A stand-in xdg-open first on PATH records how it was called.
TEST(Process, EditorGetsTheAbsolutePathAsOneArgumentWithoutAShell) {
  test::TempFolder dir;
  const std::string bin = dir / "bin";
  ASSERT_TRUE(CreateFolder(bin));
  const std::string record = dir / "args.txt";
  {
    // The block closes the stream before the script runs; Linux refuses to execute a file still
    // open for writing.
    std::ofstream script(bin + "/xdg-open");
    // Writes the argument count, then the first argument. The rename makes the record appear
    // complete, since the wait below looks only for its existence.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record << ".part'\nmv '" << record
           << ".part' '" << record << "'\n";
  }
  chmod((bin + "/xdg-open").c_str(), 0755);
  // Blanks, a semicolon and a command substitution: a shell would split or run them.
  const std::string name = "log 1; $(touch pwned) `id`.txt";
  std::ofstream(dir / name) << "x";

  const char* oldPath = getenv("PATH");
  // Copied, because setenv may invalidate the pointer from getenv.
  std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
  const std::string cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(dir.path());
  bool started = OpenInTextEditor(name);
  std::filesystem::current_path(cwd);
  setenv("PATH", savedPath.c_str(), 1);
  ASSERT_TRUE(started);

  ASSERT_TRUE(test::WaitUntil([&] { return FileType(record) == kFileRegular; }))
      << "awaited the editor's record of its arguments, " << record;
  auto lines = ReadLines(record);
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_EQ((*lines)[0], "1");
  // The call got a bare name, so this match shows it was resolved against the working directory.
  EXPECT_EQ((*lines)[1], std::filesystem::canonical(dir / name).string());
  // A shell expanding the name would have created this file.
  EXPECT_EQ(FileType(dir / "pwned"), kFileNone);
}

TEST(Process, MissingFileIsNotOpened) {
  test::TempFolder dir;
  EXPECT_FALSE(OpenInTextEditor(dir / "missing.txt"));
  EXPECT_FALSE(OpenInTextEditor(dir.path()));  // a folder is not a text file
}

}  // namespace
}  // namespace tarvolis
