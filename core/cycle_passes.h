// The passes of a scan cycle outside the workers: neighbour-table entries, the wake sweep thread,
// devices seen only in multicast traffic, ageing at the cycle end and the trust marks.
#pragma once

#include <cstdint>

#include "core/device_table.h"
#include "identify/text.h"

namespace tarvolis {

// EnumNeighbours callback (main thread): registers a usable neighbour entry of the subnet.
void OnNeighbourEntry(const char* ipText, const char* macText, int state);

// 1 when the first slot whose DeviceMac matches mac (without regard to case) has missed more
// than one cycle; takes StatusMutex.
int32_t IsMacMissingCycles(TextView mac);

// Thread body: runs WakeSweep with the task's values and ends.
void WakeSweepThread(TWakeSweepTask task);

// Registers devices seen only by the passive listener; returns how many were registered.
int32_t AddMulticastOnlyDevices();

// Marks the slots not seen this cycle and counts their missed cycles.
void AgeDevicesAtCycleEnd();

// Marks trusted slots from the trust list.
void ApplyTrustFile();

}  // namespace tarvolis
