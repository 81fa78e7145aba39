#include "app/stall_watch.h"

#include <string>

#include "model/mutexes.h"
#include "model/shared_state.h"
#include "platform/clock.h"
#include "probes/engine_core.h"

namespace tarvolis {

namespace {

class EngineReader final : public ProbeActivityReader {
 public:
  int32_t Activity(TextView ip, Text& step) const override {
    char buffer[128];
    const std::string host = TextToBytes(ip);
    const int32_t ms = GetProbeActivity(host.c_str(), buffer, sizeof buffer);
    step = EngineText(buffer, sizeof buffer);
    return ms;
  }
  int32_t LastStalled(Text& step, Text& host) const override {
    char stepBuffer[128];
    char hostBuffer[64];
    const int32_t ms = GetLastStalledProbe(stepBuffer, sizeof stepBuffer, hostBuffer, sizeof hostBuffer);
    step = EngineText(stepBuffer, sizeof stepBuffer);
    host = EngineText(hostBuffer, sizeof hostBuffer);
    return ms;
  }
};

}  // namespace

const ProbeActivityReader& EngineProbeActivity() {
  static const EngineReader reader;
  return reader;
}

void WatchStalledWorkers(int32_t done) {
  StallWatch& watch = Stall();
  const int64_t now = NowMs();
  if (done != watch.StallWatchDone) {
    watch.StallWatchDone = done;
    watch.StallWatchSince = now;
    watch.StallWatchReported = 0;
    return;
  }
  if (watch.StallWatchSince == 0) watch.StallWatchSince = now;
  if (watch.StallWatchReported != 0 || now - watch.StallWatchSince < ProbeTimeLimitMs) return;
  {
    SharedState& s = Shared();
    ScopedLock lock(Mutexes().StatusMutex);
    for (int32_t w = 0; w < WorkerCount; ++w) {
      if (!WorkerBusy(s, w) || now - s.WorkerSince[w] < ProbeTimeLimitMs) continue;
      const Text item = u"|" + s.WorkerIp[w] + u"|";
      if (s.StalledIps.find(item) == Text::npos) s.StalledIps += item;
    }
  }
  watch.StallWatchReported = 1;
}

}  // namespace tarvolis
