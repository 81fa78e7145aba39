#include "core/mutexes.h"

#include <gtest/gtest.h>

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
  EXPECT_DEATH(
      {
        ScopedLock inner(m.HostCacheMutex);
        ScopedLock status(m.StatusMutex);
      },
      "taking StatusMutex while holding HostCacheMutex");
  EXPECT_DEATH(
      {
        ScopedLock a(m.TrustFileMutex);
        ScopedLock b(m.IconOverrideMutex);
      },
      "taking IconOverrideMutex while holding TrustFileMutex");
  EXPECT_DEATH(
      {
        ScopedLock status(m.StatusMutex);
        ScopedLock queue(m.QueueMutex);
      },
      "taking QueueMutex while holding StatusMutex");
  EXPECT_DEATH(
      {
        ScopedLock queue(m.QueueMutex);
        ScopedLock status(m.StatusMutex);
      },
      "taking StatusMutex while holding QueueMutex");
  EXPECT_DEATH(
      {
        ScopedLock dhcp(m.DhcpCacheMutex);
        ScopedLock host(m.HostCacheMutex);
      },
      "taking HostCacheMutex while holding DhcpCacheMutex");
}
#endif

}  // namespace
}  // namespace tarvolis
