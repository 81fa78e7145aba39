// Trust across a restart, with the real scan workers, engine and stores on two lab hosts: the
// web server (.20) is trusted in the panel, the program starts again, and the SSH host (.21) is
// toggled before .20 has been seen in the new run. .20 must come back trusted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>

#include "app/scan_worker.h"
#include "base/text_keys.h"
#include "model/mutexes.h"
#include "model/oui_database.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/files.h"
#include "probes/engine_core.h"
#include "screen/analysis_panel.h"
#include "tests/support/lab_guard.h"

namespace tarvolis {
namespace {

constexpr const char16_t* kWeb = u"192.168.77.20";
constexpr const char16_t* kSsh = u"192.168.77.21";

// A start of the program as far as the trust list goes: empty tables, the stores in folder.
void Start(const std::string& folder) {
  ResetCoreStateForTest();
  ResetUserListsForTest();
  ResetEngineTablesForTest();
  SetAppPaths(folder);
  EnsureOuiDatabase();
  ProbeEngineInit();
  ScopedLock lock(Mutexes().StatusMutex);
  Shared().LocalIp = AsciiText(test::kLabScannerIp);
}

// One worker scans the one address; the slot it registered, kNoSlot when none.
int32_t Scan(const char16_t* ip) {
  {
    ScopedLock lock(Mutexes().QueueMutex);
    Shared().ScanQueue = std::deque<TScanTask>{TScanTask{ip}};
  }
  Shared().ScanRunning = true;
  ScanWorkerThread(TWorkerContext{});
  Shared().ScanRunning = false;
  ScopedLock lock(Mutexes().StatusMutex);
  return SlotOfIp(ip);
}

uint8_t Trusted(int32_t slot) {
  ScopedLock lock(Mutexes().StatusMutex);
  return Devices().DeviceTrusted[slot];
}

TEST(TrustListLab, TrustSurvivesARestartAndAnotherDevicesToggle) {
  char folder[] = "/tmp/tv-trust-lab-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  ASSERT_EQ(chdir(folder), 0);

  Start(folder);
  const int32_t web = Scan(kWeb);
  ASSERT_NE(web, kNoSlot);
  ASSERT_EQ(Trusted(web), 0);
  TogglePanelTrust(web);
  ASSERT_EQ(Trusted(web), 1);

  Start(folder);  // the program restarted: nothing seen yet
  const int32_t ssh = Scan(kSsh);
  ASSERT_NE(ssh, kNoSlot);
  TogglePanelTrust(ssh);
  EXPECT_EQ(Trusted(ssh), 1);
  std::printf("trust file after the second toggle: <%s>\n",
              ReadFileBytes(TrustFilePath()).value_or("<missing>").c_str());

  const int32_t webBack = Scan(kWeb);
  ASSERT_NE(webBack, kNoSlot);
  EXPECT_EQ(Trusted(webBack), 1) << "the first device is still trusted when it returns";

  ASSERT_EQ(chdir("/"), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tarvolis
