// The new-device alert queue: the gate that decides, at a slot's insertion, whether the device
// gets an alert, and the bounded queue of alerts waiting for the dispatch.
//
// The queue holds at most 256 rows keyed by device (no two waiting rows share a key); a full
// queue drops new alerts silently. Row 0 is the oldest. Every row and the count are guarded by
// MailMutex, which is taken inside StatusMutex by the producers.
#pragma once

#include <array>
#include <cstdint>

#include "base/text.h"

namespace tarvolis {

inline constexpr int32_t kAlertQueueSize = 256;

struct AlertQueueState {
  template <typename T>
  using Column = std::array<T, kAlertQueueSize>;

  Column<Text> AlertQueueKey;  // DeviceKeyOrIp of the device, upper case
  Column<Text> AlertQueueIp;
  Column<Text> AlertQueueMac;
  Column<Text> AlertQueueVendor;
  int32_t AlertQueueCount = 0;
};

// The process's alert queue: created on first use, never destroyed. The caller holds MailMutex.
AlertQueueState& AlertQueue();

// One alert taken from the queue.
struct QueuedAlert {
  Text ip;
  Text mac;
  Text vendor;
};

// Takes row 0 and moves the later rows one place down; three empty texts when the queue is
// empty. Takes MailMutex itself.
QueuedAlert TakeOldestAlert();
// Discards every waiting alert. Takes MailMutex itself.
void ClearAlertQueue();

// True when the recipient was found on the block list: the block state file exists (a folder
// of that name does not count), or a listed result came in during this run.
bool RecipientBlocked();
// Records a listed result for the rest of the run, also when its state file cannot be written.
void MarkRecipientListed();

// The queue key of a device: its DeviceKey, or "IP:" and the trimmed address when it has none;
// upper-cased.
Text DeviceKeyOrIp(TextView mac, TextView hostNames, TextView ip);

// Queues an alert for a newly inserted slot when alerts are armed and switched on, the
// recipient is valid and has not been found on the block list. Called before DeviceCount counts
// the slot, so slot == DeviceCount is accepted. The caller holds StatusMutex.
void MaybeQueueAlert(int32_t slot);

// Appends the slot's address, hardware address and vendor unless a row with its key is
// waiting or the queue is full. The caller holds StatusMutex.
void QueueAlertForDevice(int32_t slot);

// Tests: empties the queue and forgets a listed result of this run. Only while no other thread touches it.
void ResetAlertQueueForTest();

}  // namespace tarvolis
