/*
 * Polls a condition against a steady-clock deadline, and times a call on a second thread while the
 * calling thread watches its limit.
 */
#include "tests/support/time_limits.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace tarvolis::test {

bool WaitUntil(const std::function<bool()>& done, int64_t timeoutMs, int stepMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
  }
}

int64_t RunEndingWithin(int64_t limitMs, const std::string& what, const std::function<void()>& call,
                        const std::function<void()>& release, const char* file, int line) {
  const auto start = std::chrono::steady_clock::now();
  auto running = std::async(std::launch::async, call);
  // For a limit of 1000 ms the wait is 2 * 1000 + 5000 = 7000 ms.
  if (running.wait_for(std::chrono::milliseconds(EndsWithinMs(limitMs))) !=
      std::future_status::ready) {
    ADD_FAILURE_AT(file, line) << what << " still runs " << EndsWithinMs(limitMs)
                  << " ms after its start; its own limit is " << limitMs << " ms";
    release();
  }
  // Joins the thread and rethrows what the call threw; it blocks for as long as release leaves the
  // call running.
  running.get();
  return MsSince(start);
}

}  // namespace tarvolis::test
