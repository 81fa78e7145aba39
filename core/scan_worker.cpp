// The worker loop; the probing of each host is not built yet.
#include "core/scan_worker.h"

#include <optional>

#include "core/mutexes.h"
#include "core/shared_state.h"

namespace tarvolis {

namespace {

// The front task of the queue, or nothing when it is empty.
std::optional<TScanTask> TakeNextTask() {
  ScopedLock lock(Mutexes().QueueMutex);
  auto& queue = Shared().ScanQueue;
  if (queue.empty()) return std::nullopt;
  TScanTask task = std::move(queue.front());
  queue.pop_front();
  return task;
}

}  // namespace

void ScanWorkerThread(TWorkerContext) {
  while (std::optional<TScanTask> task = TakeNextTask()) {
    // Only addresses of a private 192. network are probed.
    if (task->ip.starts_with(u"192.")) {
      // Probing of the host goes here.
    }
    ScopedLock lock(Mutexes().StatusMutex);
    ++Shared().ScanDone;
  }
}

}  // namespace tarvolis
