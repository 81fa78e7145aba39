// Starting threads, with one rule for a thread the system refuses.
//
// std::thread reports a thread it cannot start by throwing (std::system_error, or std::bad_alloc
// when its state cannot be allocated). These starters turn that into a false result, so that each
// caller keeps its own path for "not started" and no start failure escapes as an exception.
#pragma once

#include <exception>
#include <thread>
#include <utility>

namespace tarvolis {

// Starts fn on a new thread kept in thread, which must not be joinable. False when no thread was
// started; thread is then left empty and fn never runs.
template <typename Fn>
bool StartThread(std::thread& thread, Fn&& fn) {
  try {
    thread = std::thread(std::forward<Fn>(fn));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Starts fn on a new detached thread. False when no thread was started (fn never runs).
template <typename Fn>
bool StartDetachedThread(Fn&& fn) {
  std::thread thread;
  if (!StartThread(thread, std::forward<Fn>(fn))) return false;
  thread.detach();
  return true;
}

}  // namespace tarvolis
