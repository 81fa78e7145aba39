#include "model/installation_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/files.h"

namespace tarvolis {

namespace {

std::string_view TrimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

Text InstallationSettings::Get(std::string_view key) const {
  if (!configured) return {};
  const auto it = values.find(key);
  return it == values.end() ? Text() : it->second;
}

std::string InstallationSettingsPath(const std::string& appDir) {
  const char* env = std::getenv("TARVOLIS_INSTALLATION");
  if (env && *env) return env;
  return appDir + "/installation.conf";
}

std::map<std::string, Text, std::less<>> ParseInstallationSettings(std::string_view content) {
  std::map<std::string, Text, std::less<>> values;
  while (!content.empty()) {
    const size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    line = TrimBlanks(line);
    if (line.empty() || line.front() == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = TrimBlanks(line.substr(0, eq));
    if (key.empty()) continue;
    values.insert_or_assign(std::string(key), Utf8ToText(TrimBlanks(line.substr(eq + 1))));
  }
  return values;
}

InstallationSettings LoadInstallationSettings(const std::string& path) {
  InstallationSettings settings;
  // Open first and check the opened file, so the checks and the read see the same file.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return settings;
  struct stat st{};
  std::string content;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  while (ok) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n < 0) ok = false;
    if (n <= 0) break;
    content.append(buffer, static_cast<size_t>(n));
    if (content.size() > (1u << 20)) ok = false;  // not a settings file
  }
  close(fd);
  if (!ok) return settings;
  settings.values = ParseInstallationSettings(content);
  const auto password = settings.values.find(kInstallationPasswordKey);
  const bool holdsPassword = password != settings.values.end() && !password->second.empty();
  if (holdsPassword) {
    // Someone else who can read the file learns the password; someone else who can write it, or
    // its owner if that is another user, can point the mail server at a host of theirs.
    const char* reason = nullptr;
    if (st.st_uid != geteuid())
      reason = "is owned by another user";
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
      reason = "can be written by group or others";
    else if ((st.st_mode & (S_IRGRP | S_IROTH)) != 0)
      reason = "can be read by group or others";
    if (reason) {
      settings.values.clear();
      settings.refusal = path + ": holds " + std::string(kInstallationPasswordKey) + " and " +
                         reason + "; settings ignored (make it yours with mode 600)";
      return settings;
    }
  }
  settings.configured = true;
  return settings;
}

const InstallationSettings& Installation() {
  static const InstallationSettings* const settings = [] {
    auto* loaded = new InstallationSettings(LoadInstallationSettings(InstallationSettingsPath(AppDir())));
    if (!loaded->refusal.empty()) std::fprintf(stderr, "tarvolis: %s\n", loaded->refusal.c_str());
    return loaded;
  }();
  return *settings;
}

}  // namespace tarvolis
