// TCP port scans: the three fixed port lists tested one port at a time, and the background full
// scan of ports 1-65535 of one host with 64 worker threads, polled by the analysis panel.
//
// Engine calling convention (probes/engine_core.h): dotted IPv4 texts in, caller buffers with
// sizes, small integer results. The fixed-list scans keep no shared state and may run from any
// number of threads at once; there is one full scan at a time.
#pragma once

#include <cstdint>

#include "base/port_lists.h"

namespace tarvolis {

// Mode of ScanPortList that tests ExtraPorts.
inline constexpr int kExtraPortsMode = 2;

// Tries per port of the fixed lists and of the full scan, in milliseconds.
inline constexpr int kFixedListConnectMs = 120;
inline constexpr int kFullScanConnectMs = 80;
inline constexpr int kFullScanWorkers = 64;
inline constexpr int kLastPort = 65535;

// Tests: the number of workers the next full scans start (0 to 64; 64 is the normal figure).
void SetPortScanWorkerLimitForTest(int32_t workers);
// Tests: the connect test the full scan's workers call (TcpConnectTest's contract); nullptr
// restores TcpConnectTest. Only while no full scan runs.
using PortConnectTest = int (*)(const char* ip, int port, int ms);
void SetPortScanConnectForTest(PortConnectTest connect);
// Tests: joins the coordinator of a full scan that has ended (the next start would), so a test
// leaves no thread behind. Only while no full scan runs and nothing else starts one.
void JoinEndedPortScanForTest();

}  // namespace tarvolis

extern "C" {

// Tests KnownPorts of ip in order (120 ms each). out (size > 0) receives the open ports joined by
// ", ", or "Nessuna porta standard aperta" when none is open; a list that does not fit is cut
// after the last whole port that fits. Returns the number of open ports (also when cut).
int ScanKnownPorts(const char* ip, char* out, int32_t size);

// As ScanKnownPorts over ExtraPorts when mode is 2, over StandardPorts for any other mode.
int ScanPortList(const char* ip, char* out, int32_t size, int mode);

// Starts the full scan of ip in the background. 1 when started; 0 for an empty or invalid address
// (255.255.255.255 included), while a full scan runs, or when its thread cannot start.
int PortScanStart(const char* ip);

// 1 while the full scan runs (from the start until its coordinator ends).
int PortScanRunning(void);

// Thousandths done: 1000 when no scan runs and the last one was not stopped (also before any
// scan); else 0 with nothing tested, tested x 1000 / 65535 up to 65534 tested ports, then 1000.
int PortScanProgress(void);

// Ports of the last (or running) full scan found open so far.
int PortScanOpenCount(void);

// 1 when the last full scan ended because of PortScanStop.
int PortScanAborted(void);

// Asks a running full scan to stop; its workers finish the port each is testing. Else nothing.
void PortScanStop(void);

// Writes the open ports of the full scan in ascending order joined by ", " as far as whole ports
// fit ("" when none) and returns how many are open; 0 with nothing written when out is null or
// size <= 0.
int PortScanOpenList(char* out, int32_t size);

}  // extern "C"
