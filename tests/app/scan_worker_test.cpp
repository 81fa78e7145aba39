#include "app/scan_worker.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "model/mutexes.h"
#include "model/shared_state.h"

namespace tarvolis {
namespace {

// Addresses outside "192." are counted as done without any probe, so nothing is sent here.
TEST(ScanWorkers, ThirtyTwoWorkersTakeEveryTaskOnceAndCountItDone) {
  ResetCoreStateForTest();
  constexpr int kTasks = 1000;
  for (int i = 0; i < kTasks; ++i) {
    TScanTask task;
    task.ip = AsciiText(("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250)).c_str());
    Shared().ScanQueue.push_back(task);
  }
  std::vector<std::thread> workers;
  for (int32_t slot = 0; slot < WorkerCount; ++slot) {
    TWorkerContext ctx;
    ctx.slot = slot;
    workers.emplace_back(ScanWorkerThread, ctx);
  }
  for (std::thread& t : workers) t.join();
  {
    ScopedLock lock(Mutexes().StatusMutex);
    EXPECT_EQ(Shared().ScanDone, kTasks);
  }
  ScopedLock queue(Mutexes().QueueMutex);
  EXPECT_TRUE(Shared().ScanQueue.empty());
}

TEST(ScanWorkers, EmptyQueueEndsTheWorkerAtOnce) {
  ResetCoreStateForTest();
  ScanWorkerThread(TWorkerContext{});
  ScopedLock lock(Mutexes().StatusMutex);
  EXPECT_EQ(Shared().ScanDone, 0);
}

}  // namespace
}  // namespace tarvolis
