#include "app/alert_queue.h"

#include <atomic>
#include <utility>

#include "app/alert_arming.h"
#include "base/text_keys.h"
#include "model/device_keys.h"
#include "model/device_table.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/files.h"

namespace tarvolis {

AlertQueueState& AlertQueue() {
  static AlertQueueState* const queue = new AlertQueueState();
  return *queue;
}

QueuedAlert TakeOldestAlert() {
  ScopedLock lock(Mutexes().MailMutex);
  AlertQueueState& q = AlertQueue();
  QueuedAlert taken;
  if (q.AlertQueueCount <= 0) return taken;
  taken.ip = std::move(q.AlertQueueIp[0]);
  taken.mac = std::move(q.AlertQueueMac[0]);
  taken.vendor = std::move(q.AlertQueueVendor[0]);
  const int32_t last = q.AlertQueueCount - 1;
  for (int32_t row = 0; row < last; ++row) {
    q.AlertQueueKey[row] = std::move(q.AlertQueueKey[row + 1]);
    q.AlertQueueIp[row] = std::move(q.AlertQueueIp[row + 1]);
    q.AlertQueueMac[row] = std::move(q.AlertQueueMac[row + 1]);
    q.AlertQueueVendor[row] = std::move(q.AlertQueueVendor[row + 1]);
  }
  // The freed last row is left empty, so no stale key can ever match.
  q.AlertQueueKey[last].clear();
  q.AlertQueueIp[last].clear();
  q.AlertQueueMac[last].clear();
  q.AlertQueueVendor[last].clear();
  q.AlertQueueCount = last;
  return taken;
}

void ClearAlertQueue() {
  ScopedLock lock(Mutexes().MailMutex);
  AlertQueue().AlertQueueCount = 0;
}

namespace {

// Read by the registering threads without a lock.
std::atomic<bool>& ListedThisRun() {
  static std::atomic<bool>* const listed = new std::atomic<bool>(false);
  return *listed;
}

}  // namespace

bool RecipientBlocked() {
  return ListedThisRun().load() || FileType(Paths().ServiceStatePath) == kFileRegular;
}

void MarkRecipientListed() { ListedThisRun() = true; }

Text DeviceKeyOrIp(TextView mac, TextView hostNames, TextView ip) {
  Text key = DeviceKey(mac, hostNames);
  if (key.empty()) key = u"IP:" + Trim(ip);
  return Upper(key);
}

void MaybeQueueAlert(int32_t slot) {
  ArmAlerts();
  if (RecipientBlocked()) return;
  if (!Shared().AlertArmed.load()) return;
  if (EmailAlertEnabled().load() == 0) return;
  if (IsValidEmail(AlertRecipient()) == 0) return;
  // slot == DeviceCount is the slot being inserted; beyond the table there is no slot at all.
  if (slot < 0 || slot > Devices().DeviceCount.load() || slot >= MaxDevices) return;
  QueueAlertForDevice(slot);
}

void QueueAlertForDevice(int32_t slot) {
  if (slot < 0 || slot >= MaxDevices) return;
  const DeviceTable& d = Devices();
  const Text key = DeviceKeyOrIp(d.DeviceMac[slot], d.DeviceHostNames[slot], d.DeviceIp[slot]);

  ScopedLock lock(Mutexes().MailMutex);
  AlertQueueState& q = AlertQueue();
  for (int32_t row = 0; row < q.AlertQueueCount; ++row)
    if (q.AlertQueueKey[row] == key) return;
  if (q.AlertQueueCount >= kAlertQueueSize) return;
  const int32_t row = q.AlertQueueCount;
  q.AlertQueueKey[row] = key;
  q.AlertQueueIp[row] = d.DeviceIp[slot];
  q.AlertQueueMac[row] = d.DeviceMac[slot];
  q.AlertQueueVendor[row] = d.DeviceVendor[slot];
  q.AlertQueueCount = row + 1;
}

void ResetAlertQueueForTest() {
  AlertQueue() = AlertQueueState();
  ListedThisRun() = false;
}

}  // namespace tarvolis
