#include "tests/support/time_limits.h"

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

}  // namespace tarvolis::test
