// RegisterDevice: turns one probed device into an updated or a new slot of the device table,
// labelled by the identification rules in their fixed order.
#pragma once

#include <cstdint>

#include "model/device_table.h"

namespace tarvolis {

// alive: 1 when the device answered a live probe this cycle, 0 for a neighbour-table entry.
// neighbourState: the entry's state (2 reachable, 1 stale, 0 none), -1 when not from the table.
// The caller holds StatusMutex for the whole call. May write "MDNS:" + ip into info.mac.
void RegisterDevice(TDeviceInfo& info, int32_t alive, int32_t neighbourState);

// A device seen alive this cycle: appended to DevicesThisCycle and registered with alive 1; the
// list keeps the record as registered ("MDNS:" key included). The caller holds StatusMutex.
void RegisterSeenDevice(TDeviceInfo& info);
// The number of distinct slots the entries of DevicesThisCycle were registered into: a device
// registered twice in the cycle counts once, a refused record not at all. The caller holds
// StatusMutex.
int32_t DistinctDevicesThisCycle();

// Phrases the host-name and product rules gather during one update (" | " list); StatusMutex.
Text& PendingPhrases();

// What registration tells the program above it when it adds a slot: set once at start-up,
// before any worker runs (the alert queue, the layout check and the sound). Each runs with
// StatusMutex held; both do nothing until set.
struct NewDeviceHooks {
  // The new slot is filled; DeviceCount does not count it yet.
  void (*slotFilled)(int32_t slot) = [](int32_t) {};
  // The slot is counted and registered.
  void (*deviceAdded)() = [] {};
};
NewDeviceHooks& NewDeviceHandlers();

// The device-limit warning text shown while DeviceLimitWarningUntil lies ahead.
Text DeviceLimitWarningText();

}  // namespace tarvolis
