#include "model/mutexes.h"

#include <cstdio>
#include <cstdlib>

namespace tarvolis {

#ifdef TARVOLIS_LOCK_CHECK
namespace {

// The mutexes the calling thread holds, innermost last, with their recursion depth. Nine mutexes
// exist, so a small fixed array is enough and needs no destructor at thread exit.
struct HeldLocks {
  const OrderedMutex* mutex[16];
  int32_t depth[16];
  int32_t count;
};

thread_local HeldLocks held{};

int32_t FindHeld(const OrderedMutex* m) {
  for (int32_t i = 0; i < held.count; ++i)
    if (held.mutex[i] == m) return i;
  return -1;
}

[[noreturn]] void OrderViolation(const OrderedMutex& taking, const OrderedMutex& holding) {
  std::fprintf(stderr, "lock order violated: taking %s while holding %s\n", taking.name(),
               holding.name());
  std::fflush(stderr);
  std::abort();
}

// Aborts when taking m (not yet held by this thread) breaks the lock order.
void CheckOrder(const OrderedMutex& m) {
  for (int32_t i = 0; i < held.count; ++i) {
    const OrderedMutex& h = *held.mutex[i];
    if (m.rank() == LockRank::kExclusive || h.rank() == LockRank::kExclusive ||
        static_cast<int32_t>(m.rank()) <= static_cast<int32_t>(h.rank()))
      OrderViolation(m, h);
  }
}

void NoteLocked(const OrderedMutex& m) {
  const int32_t i = FindHeld(&m);
  if (i >= 0) {
    ++held.depth[i];
    return;
  }
  if (held.count == 16) {
    std::fprintf(stderr, "lock check: too many mutexes held\n");
    std::abort();
  }
  held.mutex[held.count] = &m;
  held.depth[held.count] = 1;
  ++held.count;
}

void NoteUnlocked(const OrderedMutex& m) {
  const int32_t i = FindHeld(&m);
  if (i < 0) {
    std::fprintf(stderr, "lock check: %s unlocked but not held\n", m.name());
    std::abort();
  }
  if (--held.depth[i] > 0) return;
  for (int32_t j = i; j + 1 < held.count; ++j) {
    held.mutex[j] = held.mutex[j + 1];
    held.depth[j] = held.depth[j + 1];
  }
  --held.count;
}

}  // namespace

void OrderedMutex::lock() {
  if (FindHeld(this) < 0) CheckOrder(*this);
  mutex_.lock();
  NoteLocked(*this);
}

bool OrderedMutex::try_lock() {
  if (FindHeld(this) < 0) CheckOrder(*this);
  if (!mutex_.try_lock()) return false;
  NoteLocked(*this);
  return true;
}

void OrderedMutex::unlock() {
  NoteUnlocked(*this);
  mutex_.unlock();
}

#else

void OrderedMutex::lock() { mutex_.lock(); }
bool OrderedMutex::try_lock() { return mutex_.try_lock(); }
void OrderedMutex::unlock() { mutex_.unlock(); }

#endif

CoreMutexes& Mutexes() {
  // Never destroyed: detached threads may still hold a mutex when the process ends.
  static CoreMutexes* const mutexes = new CoreMutexes();
  return *mutexes;
}

}  // namespace tarvolis
