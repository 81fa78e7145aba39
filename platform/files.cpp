// File services of the stores: type query, folders, line reading, atomic rewrites, AppDir.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace tarvolis {
namespace {

// Writes all bytes, retrying after signals and short writes.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string ParentFolder(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string JoinLines(const std::vector<std::string>& lines) {
  size_t total = 0;
  for (const std::string& l : lines) total += l.size() + 2;
  std::string bytes;
  bytes.reserve(total);
  for (const std::string& l : lines) {
    bytes += l;
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace

int FileType(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return kFileNone;
  if (S_ISREG(st.st_mode)) return kFileRegular;
  if (S_ISDIR(st.st_mode)) return kFileFolder;
  return kFileNone;
}

bool CreateFolder(const std::string& path) {
  if (path.empty()) return false;
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
  return FileType(path) == kFileFolder;
}

bool DeleteFile(const std::string& path) {
  if (path.empty()) return false;
  if (::unlink(path.c_str()) == 0) return true;
  return errno == ENOENT;
}

bool RenameFile(const std::string& from, const std::string& to) {
  return !from.empty() && !to.empty() && ::rename(from.c_str(), to.c_str()) == 0;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  // A line ends at LF, at a NUL byte or at the end of the file; CR bytes are dropped wherever
  // they stand. A last line without its LF still counts; nothing follows a final LF.
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (char c : *bytes) {
    if (c == '\n' || c == '\0') {
      lines.push_back(std::move(line));
      line.clear();
      open = false;
    } else {
      open = true;
      if (c != '\r') line.push_back(c);
    }
  }
  if (open) lines.push_back(std::move(line));
  return lines;
}

std::optional<std::vector<Text>> ReadTextLines(const std::string& path) {
  std::optional<std::vector<std::string>> lines = ReadLines(path);
  if (!lines) return std::nullopt;
  std::vector<Text> texts;
  texts.reserve(lines->size());
  for (const std::string& l : *lines) texts.push_back(BytesToText(l));
  return texts;
}

namespace {

// Creates name.tmp exclusively, never through a symbolic link. A regular file of ours left there
// by an interrupted rewrite is removed once and the creation retried; anything else (a link, a
// folder, another user's file) stays untouched and the rewrite fails.
int CreateTempFile(const std::string& tmp) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(tmp.c_str(), kFlags, 0644);
  if (fd >= 0 || errno != EEXIST) return fd;
  struct stat st {};
  if (::lstat(tmp.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return -1;
  if (::unlink(tmp.c_str()) != 0) return -1;
  return ::open(tmp.c_str(), kFlags, 0644);
}

}  // namespace

bool RewriteFileBytes(const std::string& path, const std::string& bytes) {
  if (path.empty()) return false;
  // A symbolic link at the target is left alone: the rename would replace the link, and a
  // store file is never meant to be one.
  struct stat target {};
  if (::lstat(path.c_str(), &target) == 0 && S_ISLNK(target.st_mode)) return false;
  const std::string tmp = path + ".tmp";
  int fd = CreateTempFile(tmp);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable; its failure does not undo a completed rewrite.
  int dir = ::open(ParentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool RewriteLines(const std::string& path, const std::vector<std::string>& lines) {
  return RewriteFileBytes(path, JoinLines(lines));
}

bool RewriteTextLines(const std::string& path, const std::vector<Text>& lines) {
  std::vector<std::string> bytes;
  bytes.reserve(lines.size());
  for (const Text& t : lines) bytes.push_back(TextToBytes(t));
  return RewriteFileBytes(path, JoinLines(bytes));
}

std::string AppDir() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string exe(buf, static_cast<size_t>(n));
  return ParentFolder(exe);
}

bool ChangeToAppDir() { return ::chdir(AppDir().c_str()) == 0; }

}  // namespace tarvolis
