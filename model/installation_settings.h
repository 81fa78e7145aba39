// The settings each installation supplies (mail server, sender account and password, block-list
// address, supplier, support address, ...): `key = value` lines of installation.conf beside the
// program, or of the file named by TARVOLIS_INSTALLATION. Nothing has a built-in value.
//
// A file that holds a password is refused, as mail clients refuse such files, when it belongs to
// another user or when group or others can read or write it; the settings then count as not
// configured, and the reason is printed once on standard error.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/text.h"

namespace tarvolis {

struct InstallationSettings {
  bool configured = false;  // a file was read and accepted
  std::string refusal;      // why a file holding a password was refused, empty otherwise
  std::map<std::string, Text, std::less<>> values;

  // The value of key, empty when it is not set or nothing is configured.
  Text Get(std::string_view key) const;
};

// The key whose value is a secret; a file holding it must be the reader's own, closed to group and others.
inline constexpr std::string_view kInstallationPasswordKey = "AlertSenderPassword";

// TARVOLIS_INSTALLATION when set and not empty, else appDir + "/installation.conf".
std::string InstallationSettingsPath(const std::string& appDir);

// Parses `key = value` lines (UTF-8; blanks around key and value dropped; empty lines, lines
// starting with "#" and lines without "=" or without a key skipped; a later line wins).
std::map<std::string, Text, std::less<>> ParseInstallationSettings(std::string_view content);

// Reads and checks the file; not configured when it is missing, unreadable, not a regular file,
// or holds a password and is not the caller's own file, closed to group and others.
InstallationSettings LoadInstallationSettings(const std::string& path);

// The settings of this process, read once from InstallationSettingsPath(AppDir()).
const InstallationSettings& Installation();

}  // namespace tarvolis
