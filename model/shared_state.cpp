#include "model/shared_state.h"

#include <mutex>
#include <vector>

#include "model/mutexes.h"

namespace tarvolis {

namespace {

// Each group is a heap object reached through an atomic pointer: created once, never destroyed
// (detached threads may still read it while the process ends), replaced only by the test reset.
template <typename T>
T& Instance(std::atomic<T*>& slot) {
  T* p = slot.load(std::memory_order_acquire);
  if (p) return *p;
  T* fresh = new T();
  if (slot.compare_exchange_strong(p, fresh, std::memory_order_acq_rel)) return *fresh;
  delete fresh;
  return *p;
}

std::atomic<DeviceTable*> device_table{nullptr};
std::atomic<SharedState*> shared_state{nullptr};
std::atomic<AppPaths*> app_paths{nullptr};

struct BannerSlot {
  std::mutex mutex;
  StatusBanner banner;
};
std::atomic<BannerSlot*> banner_slot{nullptr};

}  // namespace

DeviceTable& Devices() { return Instance(device_table); }
SharedState& Shared() { return Instance(shared_state); }
AppPaths& Paths() { return Instance(app_paths); }

Text ReadLocalIp() {
  ScopedLock lock(Mutexes().StatusMutex);
  return Shared().LocalIp;
}

void SetBanner(TextView text, bool isError, int64_t until) {
  BannerSlot& slot = Instance(banner_slot);
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.banner.text.assign(text);
  slot.banner.isError = isError;
  slot.banner.until = until;
}

StatusBanner ReadBanner() {
  BannerSlot& slot = Instance(banner_slot);
  std::lock_guard<std::mutex> lock(slot.mutex);
  return slot.banner;
}

StatusBanner CurrentBanner(int64_t now) {
  BannerSlot& slot = Instance(banner_slot);
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (slot.banner.text.empty()) return {};
  if (now < slot.banner.until) return slot.banner;
  slot.banner.text.clear();
  return {};
}

void SetAppPaths(const std::string& appDir) {
  AppPaths& p = Paths();
  p.AppDir = appDir;
  p.CacheDir = appDir + "/CACHE";
  p.EmailAlertPath = appDir + "/email_alert.dat";
  p.IconOverridePath = appDir + "/icon_override.dat";
  p.DeviceNamesPath = appDir + "/device_names.dat";
  p.Display4kPath = p.CacheDir + "/display4k.flag";
  p.HostCachePath = p.CacheDir + "/host_cache.dat";
  p.DhcpCachePath = p.CacheDir + "/dhcp_vendor_cache.dat";
  p.DeviceCachePath = p.CacheDir + "/device_cache.dat";
  p.ServiceStatePath = p.CacheDir + "/network_service_state.dat";
  p.ServiceSyncPath = p.CacheDir + "/network_service_sync.dat";
}

void ResetCoreStateForTest() {
  // The old objects are left alive on purpose: a reference taken before the reset stays valid.
  // They stay reachable from this list, so a leak check does not count them as lost.
  static std::mutex keptLock;
  static std::vector<const void*>* kept = new std::vector<const void*>();
  std::lock_guard<std::mutex> lock(keptLock);
  kept->push_back(device_table.exchange(new DeviceTable(), std::memory_order_acq_rel));
  kept->push_back(shared_state.exchange(new SharedState(), std::memory_order_acq_rel));
  kept->push_back(app_paths.exchange(new AppPaths(), std::memory_order_acq_rel));
  kept->push_back(banner_slot.exchange(new BannerSlot(), std::memory_order_acq_rel));
}

bool WorkerBusy(const SharedState& s, int32_t worker) {
  return s.WorkerState[worker] != kPhaseIdle && !s.WorkerIp[worker].empty() && s.WorkerSince[worker] > 0;
}

}  // namespace tarvolis
