// One slot of the device table as the screen reads it: the fields the panel and the dialogs
// show, copied together in one locked step.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tarvolis {

struct SlotSnapshot {
  int32_t type = 0;
  Text mac;
  Text hostNames;
  Text model;
  Text httpServer;
  Text identifiedName;
  int32_t osFinal = 0;
  int32_t osAssigned = 0;
  int32_t osScan = 0;
  int32_t state = 0;
  int32_t trusted = 0;
  int32_t observed = 0;
};

// The slot's fields; the caller holds StatusMutex and the slot lies in 0 .. MaxDevices-1.
SlotSnapshot SnapshotOfSlot(int32_t slot);

}  // namespace tarvolis
