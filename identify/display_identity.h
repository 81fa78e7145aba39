// The identity a card shows: operating-system codes and identified name worked out from the
// slot's texts each time a frame needs them, and written back into the slot.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "model/slot_snapshot.h"

namespace tarvolis {

struct IdentityInputs {
  Text cardHost;
  Text cardHostText;
  Text hostNames;
  Text vendor;
  Text description;
  Text dhcpClass;
  Text probeNames;
  Text model;
  Text httpServer;
  int32_t osAssigned = 0;
  int32_t osScan = 0;
  bool operator==(const IdentityInputs&) const = default;
};

struct IdentityResult {
  int32_t osAssigned = 0;
  int32_t osScan = 0;
  int32_t osFinal = 0;
  Text identifiedName;
};

// Operating-system codes and identified name of a card, worked out from its texts.
IdentityResult ComputeDisplayIdentity(const IdentityInputs& in);

// Writes the result's codes and name into the slot, under StatusMutex, but only while the slot
// still holds the texts of `from` and the OS codes the result was worked out from: a worker may
// have updated it since, and its newer facts must not be overwritten by a stale result.
void WriteBackDisplayIdentity(int32_t slot, const SlotSnapshot& from, int32_t osAssigned, int32_t osScan,
                              const IdentityResult& r);

}  // namespace tarvolis
