// The decisions of a scan cycle, kept apart from the main loop so they can be checked alone:
// the wake and browse schedule, the list of announced addresses, the scan queue and the window
// title.
#pragma once

#include <cstdint>
#include <deque>

#include "base/text.h"
#include "model/device_table.h"

namespace tarvolis {

// What the wake sweep and the mDNS browse of a cycle do.
struct WakePlan {
  bool run = false;        // cycle 1 goes straight to the neighbour table
  int32_t rounds = 0;      // wake sweep rounds
  int32_t browseMs = 0;    // mDNS browse time
};

// wakeSweepCount: sweeps run so far in this process; the first sweep is longer.
WakePlan WakePlanForCycle(int32_t cycleNumber, int32_t wakeSweepCount);

// The mDNS sweep list and the WS-Discovery list joined with ","; either alone when the other is
// empty. Duplicates are kept.
Text JoinAnnouncedAddresses(TextView mdns, TextView wsd);

// True when an announced item (already trimmed) is a host of the local /24: prefix followed by
// a host number 1 .. 254 in plain decimal, under a 192. prefix.
bool IsAnnouncedHostOfSubnet(TextView item, TextView prefix);

// The scan queue of a cycle: prefix + 1 .. 254 in increasing order, then each usable announced
// item (split at ",", trimmed) inserted at the front, so the last one announced is first.
std::deque<TScanTask> BuildScanQueue(TextView prefix, TextView announced);

// The window title with the support address of the installation; only the product and build
// when no address is installed.
Text WindowTitle(TextView supportAddress);

}  // namespace tarvolis
