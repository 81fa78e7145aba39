#include "model/mutexes.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace tarvolis {
namespace {

TEST(LockOrder, DocumentedOrdersAreAccepted) {
  CoreMutexes& m = Mutexes();
  {
    ScopedLock status(m.StatusMutex);
    ScopedLock again(m.StatusMutex);  // recursive
    ScopedLock inner(m.DeviceCacheMutex);
    ScopedLock innerAgain(m.DeviceCacheMutex);
  }
  { ScopedLock queue(m.QueueMutex); }
  { ScopedLock dhcp(m.DhcpCacheMutex); }
  {
    ScopedLock inner(m.MailMutex);  // one of the six alone
  }
  // The threads' bookkeeping is separate: another thread may take StatusMutex meanwhile.
  ScopedLock status(m.StatusMutex);
  std::thread other([&] { ScopedLock queue(m.QueueMutex); });
  other.join();
}

#ifdef TARVOLIS_LOCK_CHECK
using LockOrderDeathTest = ::testing::Test;

TEST_F(LockOrderDeathTest, WrongOrdersAbortNamingBothMutexes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CoreMutexes& m = Mutexes();
  struct Case {
    OrderedMutex& held;
    OrderedMutex& taken;
  };
  const Case cases[] = {
      {m.HostCacheMutex, m.StatusMutex},      // one of the six before StatusMutex
      {m.TrustFileMutex, m.IconOverrideMutex},  // two of the six together
      {m.StatusMutex, m.QueueMutex},          // QueueMutex never nests
      {m.QueueMutex, m.StatusMutex},
      {m.DhcpCacheMutex, m.HostCacheMutex},   // nor DhcpCacheMutex
      {m.QueueMutex, m.DhcpCacheMutex},
  };
  for (const Case& c : cases) {
    const std::string message =
        std::string("taking ") + c.taken.name() + " while holding " + c.held.name();
    EXPECT_DEATH(
        {
          ScopedLock first(c.held);
          ScopedLock second(c.taken);
        },
        message);
  }
}
#endif

}  // namespace
}  // namespace tarvolis
