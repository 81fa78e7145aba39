// The trust and observation lists: one DeviceKey a line, read from their files each time and
// rewritten whole with one key added or removed, both under TrustFileMutex.
#include <algorithm>
#include <string>
#include <vector>

#include "base/text_keys.h"
#include "model/device_keys.h"
#include "model/key_files.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/user_lists.h"

namespace tarvolis {
namespace {

std::string InAppDir(const char* name) {
  const std::string& dir = Paths().AppDir;
  return dir.empty() ? std::string(name) : dir + "/" + name;
}

bool Listed(const std::vector<Text>& keys, const Text& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Lists or unlists one key and keeps every other line of the file: the devices not seen yet in
// this run keep their place. The caller holds TrustFileMutex.
bool SetListed(const std::string& path, const Text& key, bool listed) {
  std::vector<Text> keys = ReadKeyListFile(path);
  std::erase(keys, key);
  if (listed) keys.push_back(key);
  return RewriteKeyListFile(path, keys);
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

bool SaveTrustList(int32_t slot) {
  if (slot < 0 || slot >= MaxDevices) return false;
  ScopedLock status(Mutexes().StatusMutex);
  const DeviceTable& d = Devices();
  const Text key = UpperTrim(DeviceKey(d.DeviceMac[slot], d.DeviceHostNames[slot]));
  if (key.empty()) return true;
  ScopedLock lock(Mutexes().TrustFileMutex);
  return SetListed(TrustFilePath(), key, d.DeviceTrusted[slot] == 1);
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
  SetListed(ObservationFilePath(), wanted, flag == 1);
}

void ToggleTrust(int32_t slot) {
  if (slot < 0 || slot >= MaxDevices) return;
  {
    ScopedLock lock(Mutexes().StatusMutex);
    uint8_t& trusted = Devices().DeviceTrusted[slot];
    trusted = trusted == 1 ? 0 : 1;
  }
  SaveTrustList(slot);
}

}  // namespace tarvolis
