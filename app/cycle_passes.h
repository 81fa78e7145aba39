// The passes of a scan cycle outside the workers: neighbour-table entries, the wake sweep thread,
// devices seen only in multicast traffic, ageing at the cycle end and the trust marks.
//
// All passes but WakeSweepThread run on the main thread while no scan worker runs; each takes
// StatusMutex around every table access (panel threads may run meanwhile).
#pragma once

#include <cstdint>

#include "base/text.h"
#include "model/device_table.h"

namespace tarvolis {

// EnumNeighbours callback (main thread): registers a usable neighbour entry of the subnet as not
// alive with the entry's state. Ignored: loopback and unspecified addresses, addresses outside
// "192.", unusable hardware addresses and devices missed at more than one cycle end. The record
// does not make the device seen.
void OnNeighbourEntry(const char* ipText, const char* macText, int state);

// 1 when the first slot whose DeviceMac matches mac (without regard to case) has missed more
// than one cycle; takes StatusMutex.
int32_t IsMacMissingCycles(TextView mac);

// Thread body: runs WakeSweep with the task's values and ends.
void WakeSweepThread(TWakeSweepTask task);

// What the multicast-only pass asks of the probe engine; tests pass their own.
struct MulticastOnlyEngine {
  int32_t (*observed_ip_count)();
  // n-th observed address and its MacText into buffers of 32 bytes; 0 when n is out of range.
  int (*get_observed_ip)(int32_t n, char* ipOut, char* macOut);
  int (*get_cached_host_name)(const char* ip, char* out, int32_t size);
};
const MulticastOnlyEngine& DefaultMulticastOnlyEngine();

// Registers, as alive and seen, the addresses heard only in multicast traffic that did not
// answer in this cycle: with their hardware address, or by cached name when no slot holds the
// address. Returns how many were registered.
int32_t AddMulticastOnlyDevices();
int32_t AddMulticastOnlyDevices(const MulticastOnlyEngine& engine);

// Marks the slots not seen this cycle (DeviceState 0, one more missed cycle) and resets the
// counter of the seen ones. DevicesThisCycle is left as it is.
void AgeDevicesAtCycleEnd();

// Marks trusted slots from the trust list when the file exists; never clears a mark.
void ApplyTrustFile();

// The start of a cycle, before any pass: nothing seen and nobody answered yet.
void StartCycleTable();

// The cycle end once every worker has been joined and ScanRunning is 0: the large layout when a
// scan asked for it or the table needs it, then the multicast-only devices, the ageing and the
// trust marks, in this order.
void CloseCycle(const MulticastOnlyEngine& engine = DefaultMulticastOnlyEngine());

}  // namespace tarvolis
