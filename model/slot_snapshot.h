// One slot of the device table as the screen reads it: every field a card, the panel or a
// dialog shows, copied together in one locked step.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tarvolis {

struct SlotSnapshot {
  int32_t type = 0;
  int32_t state = 0;
  int32_t answered = 0;
  uint8_t trusted = 0;
  uint8_t observed = 0;
  Text ip;
  Text mac;
  Text hostNames;
  Text vendor;
  Text descriptionShown;
  Text firstSeen;
  Text model;
  Text httpServer;
  Text dhcpClass;
  Text probeNames;
  Text identifiedName;
  int32_t osAssigned = 0;
  int32_t osScan = 0;
  int32_t osFinal = 0;
};

// Brings the snapshot up to the slot; a text is copied only where it differs, so a snapshot
// taken again of an unchanged slot costs only the comparisons. True when a text changed. The
// caller holds StatusMutex and the slot lies in 0 .. MaxDevices-1.
bool TakeSlotSnapshot(int32_t slot, SlotSnapshot& snapshot);
// A fresh snapshot of the slot, under the same conditions.
SlotSnapshot SnapshotOfSlot(int32_t slot);

}  // namespace tarvolis
