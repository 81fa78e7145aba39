#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

using namespace std::string_literals;

using test::TempFolder;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(Files, ReadLinesSplitsAtLfAndNulAndDropsEveryCr) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},  // last line without its newline
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"\n", {""}},
      {"x\ry\rz\r\n", {"xyz"}},  // CR inside the line is dropped too
      {"a\0b\n"s, {"a", "b"}},    // a NUL byte ends the line
      {"\xe9\xff|1\r\n", {"\xe9\xff|1"}},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    Spit(dir / "f.txt", c.bytes);
    auto lines = ReadLines(dir / "f.txt");
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, c.lines) << "input bytes: " << testing::PrintToString(c.bytes);
  }
}

TEST(Files, ReadLinesOfMissingFileOrFolderIsNothing) {
  TempFolder dir;
  EXPECT_FALSE(ReadLines(dir / "missing").has_value());
  EXPECT_FALSE(ReadLines(dir.path()).has_value());
  EXPECT_FALSE(ReadTextLines(dir / "missing").has_value());
}

TEST(Files, ReadTextLinesMapsOneBytePerCharacter) {
  TempFolder dir;
  Spit(dir / "f.txt", "caf\xe9\r\n");
  auto lines = ReadTextLines(dir / "f.txt");
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ((*lines)[0], u"caf\u00e9");
}

TEST(Files, RewriteWritesCrLfLinesOneBytePerCharacter) {
  TempFolder dir;
  const std::string path = dir / "out.dat";
  Spit(path, "old contents that are longer than the new ones\r\n");
  ASSERT_TRUE(RewriteTextLines(path, {u"AA:BB|caf\u00e9", u"", u"x\u20acy"}));
  // U+00E9 is one byte; U+20AC (above 255) becomes "?", never its low byte.
  EXPECT_EQ(Slurp(path), "AA:BB|caf\xe9\r\n\r\nx?y\r\n");
  EXPECT_EQ(FileType(path + ".tmp"), kFileNone);

  ASSERT_TRUE(RewriteLines(path, {}));
  EXPECT_EQ(Slurp(path), "");
}

TEST(Files, RewriteThatCannotCreateItsTempFileLeavesTheOldFile) {
  TempFolder dir;
  const std::string path = dir / "keep.dat";
  Spit(path, "1\r\nold\r\n");
  // A folder in the way of name.tmp makes the open fail.
  ASSERT_TRUE(CreateFolder(path + ".tmp"));
  EXPECT_FALSE(RewriteLines(path, {"0", "new"}));
  EXPECT_EQ(Slurp(path), "1\r\nold\r\n");

  EXPECT_FALSE(RewriteLines(dir / "no-such-folder/x.dat", {"a"}));
}

TEST(Files, RewriteNeverFollowsASymbolicLink) {
  TempFolder dir;
  const std::string victim = dir / "victim.dat";
  const std::string path = dir / "keep.dat";
  // A link planted at name.tmp: the rewrite fails, the link and what it names stay as they were.
  Spit(victim, "victim\n");
  Spit(path, "old\r\n");
  ASSERT_EQ(symlink(victim.c_str(), (path + ".tmp").c_str()), 0);
  EXPECT_FALSE(RewriteLines(path, {"new"}));
  EXPECT_EQ(Slurp(path), "old\r\n");
  EXPECT_EQ(Slurp(victim), "victim\n");
  char target[256] = {};
  ASSERT_GT(readlink((path + ".tmp").c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), victim);
  // A dangling link there must not create the file it names either.
  const std::string other = dir / "other.dat";
  ASSERT_EQ(symlink((dir / "created-through-link").c_str(), (other + ".tmp").c_str()), 0);
  EXPECT_FALSE(RewriteLines(other, {"new"}));
  EXPECT_EQ(FileType(dir / "created-through-link"), kFileNone);
  // The target itself a link: neither the link nor the file it names changes.
  const std::string linked = dir / "linked.dat";
  ASSERT_EQ(symlink(victim.c_str(), linked.c_str()), 0);
  EXPECT_FALSE(RewriteLines(linked, {"new"}));
  EXPECT_EQ(Slurp(victim), "victim\n");
  struct stat st {};
  ASSERT_EQ(lstat(linked.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(Files, RewriteReplacesATempFileLeftByAnInterruptedRewrite) {
  TempFolder dir;
  const std::string path = dir / "keep.dat";
  Spit(path, "old\r\n");
  Spit(path + ".tmp", "half written");
  ASSERT_TRUE(RewriteLines(path, {"new"}));
  EXPECT_EQ(Slurp(path), "new\r\n");
  EXPECT_EQ(FileType(path + ".tmp"), kFileNone);
}

TEST(Files, RewriteWhoseWriteFailsLeavesTheOldFileAndNoTempFile) {
  TempFolder dir;
  const std::string path = dir / "keep.dat";
  Spit(path, "old\r\n");
  // A file-size limit makes write() fail part-way (EFBIG) instead of killing the process.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok = RewriteLines(path, {std::string(1000, 'x')});
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  EXPECT_EQ(Slurp(path), "old\r\n");
  EXPECT_EQ(FileType(path + ".tmp"), kFileNone);
}

TEST(Files, TypeQueryFoldersDeleteAndRename) {
  TempFolder dir;
  EXPECT_EQ(FileType(dir.path()), kFileFolder);
  EXPECT_EQ(FileType(dir / "none"), kFileNone);
  EXPECT_EQ(FileType(""), kFileNone);

  EXPECT_TRUE(CreateFolder(dir / "LOG"));
  EXPECT_TRUE(CreateFolder(dir / "LOG"));  // already there counts as done
  EXPECT_EQ(FileType(dir / "LOG"), kFileFolder);

  Spit(dir / "a", "x");
  EXPECT_FALSE(CreateFolder(dir / "a"));  // a file of that name is not a folder
  EXPECT_EQ(FileType(dir / "a"), kFileRegular);
  EXPECT_TRUE(RenameFile(dir / "a", dir / "b"));
  EXPECT_EQ(FileType(dir / "a"), kFileNone);
  EXPECT_EQ(Slurp(dir / "b"), "x");
  EXPECT_FALSE(RenameFile(dir / "a", dir / "c"));

  EXPECT_TRUE(DeleteFile(dir / "b"));
  EXPECT_EQ(FileType(dir / "b"), kFileNone);
  EXPECT_TRUE(DeleteFile(dir / "b"));  // deleting what is gone is no failure
}

TEST(Files, AppDirIsTheFolderOfTheExecutable) {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::string expected(exe, static_cast<size_t>(n));
  expected.resize(expected.find_last_of('/'));
  EXPECT_EQ(AppDir(), expected);
  EXPECT_EQ(FileType(AppDir()), kFileFolder);
}

}  // namespace
}  // namespace tarvolis
