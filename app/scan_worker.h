// The scan workers: each takes addresses from the front of ScanQueue and probes them until the
// queue is empty: hardware address, names, operating system, model and server texts, SMB and
// DHCP names, open ports; then registers the device and runs the port-triggered slot rules.
//
// Every probe runs with no mutex held; StatusMutex is taken to publish the phase, to count a
// finished address, for the port decision and for the whole registration step.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "identify/os_codes.h"
#include "model/device_table.h"
#include "model/oui_database.h"  // VendorForMac

namespace tarvolis {

// The probe-engine calls of the host probe, with the buffers and sizes the worker passes. Tests
// replace them with fakes so that nothing is sent.
struct ScanWorkerEngine {
  int (*resolve_mac)(const char* ip, char* out, int tries, int gapMs);
  int (*has_neighbour_api)();
  int (*neighbour_state)(const char* ip);
  int (*arp_mac_string)(const char* ip, char* out);
  int (*get_cached_host_name)(const char* ip, char* out, int32_t size);
  int (*get_host_info_text)(const char* ip, char* out, int32_t size);
  int (*resolve_host_name)(const char* ip, char* out, int32_t size);
  int (*guess_os_for_ip)(const char* ip, char* out, int32_t size);
  Text (*probe_model_text)(TextView ip);
  Text (*probe_http_server_text)(TextView ip);
  int (*smb_ntlm_host_name)(const char* ip, char* out, int32_t size);
  int (*dhcp_name_for_mac)(const char* mac, char* out, int32_t size);
  int (*dhcp_vendor_for_mac)(const char* mac, char* out, int32_t size);
  int (*guess_os)(const char* ip, const char* name, char* out, int32_t size);
  int (*scan_port_list)(const char* ip, char* out, int32_t size, int mode);
  int (*grab_ssh_banner)(const char* ip, char* out, int32_t size);
  int (*probe_tuya)(const char* ip, char* out, int32_t size);
  // What the refinement of a randomised address asks of the engine.
  OsRefineEngine os_refine;
};

// The real engine.
const ScanWorkerEngine& DefaultScanWorkerEngine();

// Thread body of one scan worker (ctx.slot = worker index 0 .. WorkerCount-1).
void ScanWorkerThread(TWorkerContext ctx);
// The same loop with the given engine.
void RunScanWorker(TWorkerContext ctx, const ScanWorkerEngine& engine);

// Publishes the worker's phase, address and the time it began; nothing for a slot outside
// 0 .. WorkerCount-1. Takes StatusMutex.
void SetWorkerState(int32_t slot, int32_t phase, TextView ip);
// The worker is idle: phase 0, no address, time 0. Takes StatusMutex.
void ClearWorkerState(int32_t slot);
// The first slot at ip gets DeviceState 0 and DeviceAnswered 0; nothing for an empty ip. Takes
// StatusMutex.
void MarkDeviceOffline(TextView ip);

// The union of two port lists: inputs that are empty or start with "Nessuna" are skipped; items
// are trimmed and read as integers; items below 1 and repeated ports are dropped; the rest keep
// their order (first list first), joined by ", ". "Nessuna porta standard aperta" when empty.
Text MergeOpenPorts(TextView first, TextView second);
// Fills empty fields from the device cache, unless the address is locally administered.
void FillFromDeviceCache(TDeviceInfo& info);
// The OsCode of a probed record: refined for a locally administered address, else info.os.
int32_t OsForDeviceInfo(const TDeviceInfo& info, TextView ip,
                        const OsRefineEngine& engine = DefaultOsRefineEngine());
// The port-5000 slot rule when slot is occupied and the ports hold 5000. StatusMutex held.
void ApplyPort5000(int32_t slot, TextView ports);

// Port scan mode chosen for a device: 0 reuse the stored list, 1 the standard list, 2 the extra
// list. hasSlot: the device has a slot; the other values are that slot's port columns.
int32_t PortScanMode(bool hasSlot, int32_t portsCycle, int32_t portsValid, int32_t cycleNumber);

}  // namespace tarvolis
