// The identity a card shows: operating-system codes and identified name worked out from the
// slot's texts each time a frame needs them, and written back into the slot.
#pragma once

#include <cstdint>

#include "base/text.h"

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

// The slot values an identity was worked out from.
struct IdentityOrigin {
  TextView mac, ip, hostNames, vendor, descriptionShown, dhcpClass, probeNames, model, httpServer;
  int32_t osAssigned = 0;
  int32_t osScan = 0;
};

// Writes the result's codes and name into the slot, under StatusMutex, but only while the slot
// still holds the values the result came from: a worker may have updated it since, and its
// newer facts must not be overwritten by a stale result.
void WriteBackDisplayIdentity(int32_t slot, const IdentityOrigin& from, const IdentityResult& r);

}  // namespace tarvolis
