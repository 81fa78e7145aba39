#include "tests/support/lab_guard.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvolis::test {
namespace {

// Runs `check` in a child moved into a fresh network namespace; -1 when that is not allowed here.
template <typename F>
int InFreshNamespace(F check) {
  pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNET) != 0) _exit(3);
    _exit(check() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 3) return -1;
  return WEXITSTATUS(status);
}

TEST(LabGuard, MachineNamespaceIsNeverTakenForTheLab) {
  EXPECT_FALSE(InLabScannerNamespace());
  // Wherever this runs with a real interface, it must not count as isolated.
  if (!InLoopbackOnlyNamespace()) {
    EXPECT_FALSE(InIsolatedNamespace());
  }
}

TEST(LabGuard, FreshNamespaceIsIsolatedButNotTheLab) {
  const int isolated = InFreshNamespace([] { return InIsolatedNamespace(); });
  if (isolated < 0) GTEST_SKIP() << "no permission to make a network namespace";
  EXPECT_EQ(isolated, 1);
  EXPECT_EQ(InFreshNamespace([] { return InLabScannerNamespace(); }), 0);
}

}  // namespace
}  // namespace tarvolis::test
