// The trust and observation lists: one DeviceKey a line, read from their files each time and
// rewritten whole, both under TrustFileMutex.
#include <algorithm>
#include <string>
#include <vector>

#include "core/device_keys.h"
#include "core/key_files.h"
#include "core/mutexes.h"
#include "core/shared_state.h"
#include "core/user_lists.h"
#include "identify/text_keys.h"

namespace tarvolis {
namespace {

std::string InAppDir(const char* name) {
  const std::string& dir = Paths().AppDir;
  return dir.empty() ? std::string(name) : dir + "/" + name;
}

bool Listed(const std::vector<Text>& keys, const Text& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

std::string TrustFilePath() { return InAppDir(TrustFileName); }
std::string ObservationFilePath() { return InAppDir(ObservationFileName); }

void TrustListAdd(TextView key) {
  const Text wanted = UpperTrim(key);
  if (wanted.empty()) return;
  ScopedLock lock(Mutexes().TrustFileMutex);
  const std::string path = TrustFilePath();
  std::vector<Text> keys = ReadKeyListFile(path);
  if (Listed(keys, wanted)) return;
  keys.push_back(wanted);
  RewriteKeyListFile(path, keys);
}

void MarkTrustedDevices(const DeviceTable::Column<Text>& macs,
                        const DeviceTable::Column<Text>& hostNames,
                        DeviceTable::Column<uint8_t>& trusted, int32_t count) {
  ScopedLock lock(Mutexes().TrustFileMutex);
  const std::vector<Text> keys = ReadKeyListFile(TrustFilePath());
  if (keys.empty()) return;
  const int32_t slots = std::clamp(count, 0, MaxDevices);
  for (int32_t i = 0; i < slots; ++i) {
    if (macs[i].empty()) continue;
    const Text key = DeviceKey(macs[i], hostNames[i]);
    if (!key.empty() && Listed(keys, key)) trusted[i] = 1;
  }
}

bool SaveTrustList() {
  ScopedLock status(Mutexes().StatusMutex);
  ScopedLock lock(Mutexes().TrustFileMutex);
  const DeviceTable& d = Devices();
  std::vector<Text> keys;
  for (int32_t i = 0; i < d.DeviceCount.load(); ++i) {
    if (d.DeviceTrusted[i] != 1) continue;
    Text key = DeviceKey(d.DeviceMac[i], d.DeviceHostNames[i]);
    if (!key.empty()) keys.push_back(std::move(key));
  }
  return RewriteKeyListFile(TrustFilePath(), keys);
}

int32_t IsObservedKey(TextView key) {
  const Text wanted = UpperTrim(key);
  if (wanted.empty()) return 0;
  ScopedLock lock(Mutexes().TrustFileMutex);
  return Listed(ReadKeyListFile(ObservationFilePath()), wanted) ? 1 : 0;
}

void RefreshObservedFlag(int32_t slot) {
  if (slot < 0 || slot >= MaxDevices) return;
  DeviceTable& d = Devices();
  const Text key = DeviceKey(d.DeviceMac[slot], d.DeviceHostNames[slot]);
  d.DeviceObserved[slot] = key.empty() ? 0 : static_cast<uint8_t>(IsObservedKey(key));
}

void SetObservation(TextView key, int32_t flag) {
  const Text wanted = UpperTrim(key);
  if (wanted.empty()) return;
  ScopedLock lock(Mutexes().TrustFileMutex);
  const std::string path = ObservationFilePath();
  std::vector<Text> keys = ReadKeyListFile(path);
  std::erase(keys, wanted);
  if (flag == 1) keys.push_back(wanted);
  RewriteKeyListFile(path, keys);
}

}  // namespace tarvolis
