// Where the mail lab keeps its test CA and the SMTP server's recorded sessions, and an
// installation file naming that CA for the tests of the exported entry points.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace tarvolis::test {

// The lab's state folder: the lab name is the scanner namespace's name without "-scan".
inline std::string MailLabState() {
  const char* scanner = std::getenv("TARVOLIS_LAB_SCANNER");
  std::string lab = scanner && *scanner ? scanner : "tvl-scan";
  lab = lab.substr(0, lab.rfind("-scan"));
  return "/var/lib/tarvolis-lab/" + lab;
}

inline std::string MailLabCaFile() { return MailLabState() + "/mailsmtp/conf/ca.pem"; }
inline std::string MailLabSessions() { return MailLabState() + "/mailsmtp/sessions"; }

// Points TARVOLIS_INSTALLATION at a file whose CaFile is the lab CA, before the settings are
// first read.
inline void UseMailLabInstallation() {
  static const bool done = [] {
    std::string path = "/tmp/tarvolis-mail-lab-" + std::to_string(getpid()) + ".conf";
    std::ofstream(path) << "CaFile = " << MailLabCaFile() << "\n";
    setenv("TARVOLIS_INSTALLATION", path.c_str(), 1);
    return true;
  }();
  (void)done;
}

}  // namespace tarvolis::test
