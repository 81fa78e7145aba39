// Time in tests: a verdict depends on what the program did, never on how fast this machine is
// today (every core busy, the tests held to two cores, a sanitizer build).
//
// - Something that must happen (N frames, a report, a packet, a state reached) is waited for with
//   WaitUntil and a deadline far beyond the need (kPatienceMs); running out of it is the failure,
//   with a message that names what was awaited and what was seen.
// - An upper bound on time stays only where it is the behaviour itself:
//   - a call that must end at a time limit of its own (a timeout honoured, a stop that waits at most
//     L ms, a prompt close): at most EndsWithinMs(L), so a loaded machine meets it and an ignored
//     timeout or an unbounded wait still fails;
//   - a call that must end at once instead of waiting a limit L (a refused connect, a bad length):
//     below L, with L made long enough in the test that a busy machine never comes near it.
// - A speed (how fast a scan or a frame is) is a benchmark's figure, not a test's verdict.
// - Lower bounds (a pause waited out, phases some seconds apart) stay as they are: a slower machine
//   only makes them easier.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace tarvolis::test {

// What a loaded machine may add to any time the program keeps.
inline constexpr int64_t kLoadSlackMs = 5000;

// The upper bound for a call that must end at its own time limit of limitMs.
constexpr int64_t EndsWithinMs(int64_t limitMs) { return 2 * limitMs + kLoadSlackMs; }

// The deadline of a wait for something that must happen.
inline constexpr int64_t kPatienceMs = 60000;

// Milliseconds of the steady clock since `start`.
inline int64_t MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// Tests `done` every stepMs until it holds (true) or timeoutMs have passed (false; `done` is
// tested once more at the deadline).
bool WaitUntil(const std::function<bool()>& done, int64_t timeoutMs = kPatienceMs, int stepMs = 5);

// Runs `call` on a thread of its own and waits for it up to EndsWithinMs(limitMs). A call still
// running then is a test failure (naming `what` and the limit), and `release` is run to end it
// (its socket shut, its peer or server let go) before it is joined, so that a timeout ignored
// fails in seconds instead of hanging the run. The failure is reported at the caller's line.
// Returns how many milliseconds the call took.
int64_t RunEndingWithin(int64_t limitMs, const std::string& what, const std::function<void()>& call,
                        const std::function<void()>& release, const char* file = __builtin_FILE(),
                        int line = __builtin_LINE());

}  // namespace tarvolis::test
