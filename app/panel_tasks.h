// The panel's probe tasks: the thread bodies the screen asks for, posting into PanelTasks().
#pragma once

#include <cstdint>

#include "base/text.h"
#include "model/device_table.h"
#include "model/panel_results.h"
#include "probes/net_socket.h"

namespace tarvolis {


// The probes the panel tasks call; the real ones by default, replaced in tests.
struct PanelProbeEngine {
  int (*ScanKnownPorts)(const char* ip, char* out, int32_t size);
  int (*ProbeTuya)(const char* ip, char* out, int32_t size);
  int (*GrabBanner8081)(const char* ip, char* out, int32_t size);
  int (*GrabSshBanner)(const char* ip, char* out, int32_t size);
  int (*ArpMacString)(const char* ip, char* out);
  int (*TcpConnectState)(const char* ip, int port, int ms);
  int (*IcmpPing)(const char* ip);
  Text (*HttpPort80Probe)(TextView ip);
  Text (*ProbeHttpServerText)(TextView ip);
  Text (*ProbeModelText)(TextView ip);
  void (*SleepMs)(int ms);
};

// The engine of the real probes.
PanelProbeEngine RealPanelProbes();
// Replaces the probes used by the tasks; call only while no task runs.
void SetPanelProbesForTest(const PanelProbeEngine& engine);

// The pop-up scan of a card click; runs on its own detached thread.
void PopupScanThread(TPopupScanTask_Async task);
// The STIMOLA DEVICE stimulation; clears StimBusy at its end.
void DeviceStimThread(TDeviceStimTask task);
// The PING DISPOSITIVO echo; writes IcmpTestResult and clears IcmpTestBusy.
void IcmpTestThread(Text ip);

// Start the thread bodies on new detached threads; false when the thread could not start (the
// stimulation and the ping then clear their busy flag themselves).
bool StartPopupScan(TPopupScanTask_Async task);
bool StartDeviceStim(TDeviceStimTask task);
bool StartIcmpTest(Text ip);
// Tests: waits until every task thread started above has ended; false when one still runs after
// ms milliseconds.
bool WaitForPanelTasksForTest(int ms);

// Up to three non-blank lines of the HTTP reply on TCP 80 of ip, joined by LF;
// "Impossibile connettersi alla porta 80" or "Risposta HTTP vuota" otherwise.
Text HttpPort80Probe(TextView ip);

// Reads reply lines from the connected socket fd until it ends, the deadline passes or three
// non-blank lines were kept; the kept lines joined by LF ("" when none). Each line is cut at
// 2048 bytes.
Text ReadHttpPreviewLines(int fd, const Deadline& deadline);

}  // namespace tarvolis
