#include "app/exit_program.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "model/mutexes.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

using ExitProgramDeathTest = ::testing::Test;

// The process ends with 0 at once, also while another thread still runs and holds a mutex:
// nothing waits for it and no destructor runs under it.
TEST_F(ExitProgramDeathTest, EndsWithZeroWithoutWaitingForOtherThreads) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static std::atomic<bool> holding{false};
        std::thread([] {
          ScopedLock lock(Mutexes().StatusMutex);
          holding = true;
          for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        }).detach();
        if (!test::WaitUntil([] { return holding.load(); })) std::_Exit(3);  // never held
        ExitProgram();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarvolis
