// A fresh folder under /tmp for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace tarvolis::test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvolis-test-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Points TMPDIR at a folder of this process while it lives. A death test's child process runs
// the test again and may end without running its destructors; what it makes under TMPDIR (its
// fixture's folders, testing::TempDir() files) lands in this folder and goes with it.
class ChildTempDir {
 public:
  ChildTempDir() {
    if (const char* saved = std::getenv("TMPDIR")) saved_ = saved;
    if (!folder_.path().empty()) setenv("TMPDIR", (folder_.path() + "/").c_str(), 1);
  }
  ~ChildTempDir() {
    if (saved_)
      setenv("TMPDIR", saved_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  ChildTempDir(const ChildTempDir&) = delete;
  ChildTempDir& operator=(const ChildTempDir&) = delete;

 private:
  std::optional<std::string> saved_;
  TempFolder folder_;
};

}  // namespace tarvolis::test
