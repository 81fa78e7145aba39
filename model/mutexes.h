// The nine recursive mutexes of the application and their lock order.
//
// Order: StatusMutex is taken first. While holding it a thread may take ONE of TrustFileMutex,
// HostCacheMutex, DeviceCacheMutex, MailMutex, IconOverrideMutex, DeviceNamesMutex; none of these
// six is held while taking StatusMutex or another of the six. QueueMutex and DhcpCacheMutex are
// never held together with any other mutex. Re-locking a mutex the thread already holds is
// always allowed (they are recursive).
//
// With TARVOLIS_LOCK_CHECK defined (builds with tests, not the program's own build of tools/run)
// every lock checks the order against the mutexes the calling thread holds and aborts, naming
// both, on a violation.
#pragma once

#include <cstdint>
#include <mutex>

namespace tarvolis {

// Rank classes of the lock order: a mutex may be taken only while every held mutex has a
// strictly lower rank; an exclusive mutex may not be held together with any other.
enum class LockRank : int32_t {
  kStatus = 1,     // StatusMutex
  kInner = 2,      // the six mutexes that may nest inside StatusMutex
  kExclusive = 3,  // QueueMutex, DhcpCacheMutex
};

class OrderedMutex {
 public:
  OrderedMutex(const char* name, LockRank rank) : name_(name), rank_(rank) {}
  OrderedMutex(const OrderedMutex&) = delete;
  OrderedMutex& operator=(const OrderedMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();

  const char* name() const { return name_; }
  LockRank rank() const { return rank_; }

 private:
  std::recursive_mutex mutex_;
  const char* name_;
  LockRank rank_;
};

// The nine mutexes, created once, never destroyed.
struct CoreMutexes {
  OrderedMutex QueueMutex{"QueueMutex", LockRank::kExclusive};
  OrderedMutex StatusMutex{"StatusMutex", LockRank::kStatus};
  OrderedMutex TrustFileMutex{"TrustFileMutex", LockRank::kInner};
  OrderedMutex MailMutex{"MailMutex", LockRank::kInner};
  OrderedMutex HostCacheMutex{"HostCacheMutex", LockRank::kInner};
  OrderedMutex DhcpCacheMutex{"DhcpCacheMutex", LockRank::kExclusive};
  OrderedMutex DeviceCacheMutex{"DeviceCacheMutex", LockRank::kInner};
  OrderedMutex IconOverrideMutex{"IconOverrideMutex", LockRank::kInner};
  OrderedMutex DeviceNamesMutex{"DeviceNamesMutex", LockRank::kInner};
};

CoreMutexes& Mutexes();

// Scoped lock of one ordered mutex: `ScopedLock lock(Mutexes().StatusMutex);`.
using ScopedLock = std::lock_guard<OrderedMutex>;

}  // namespace tarvolis
