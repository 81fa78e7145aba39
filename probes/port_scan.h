// TCP port scans: the three fixed port lists tested one port at a time, and the background full
// scan of ports 1-65535 of one host with 64 worker threads, polled by the analysis panel.
//
// Engine calling convention (probes/engine_core.h): dotted IPv4 texts in, caller buffers with
// sizes, small integer results. The fixed-list scans keep no shared state and may run from any
// number of threads at once; there is one full scan at a time.
#pragma once

#include <cstdint>

namespace tarvolis {

// Every port the fixed-list scans know, in the order ScanKnownPorts tests them.
inline constexpr int32_t KnownPorts[] = {
    21,    22,    23,    53,    80,    135,   139,   161,   263,   443,   445,   515,   631,
    853,   1025,  1026,  1883,  1900,  1990,  3306,  3389,  3702,  4070,  5000,  5040,  5353,
    5555,  5678,  6668,  7680,  8008,  8009,  8080,  8081,  8082,  8443,  8902,  8903,  9000,
    9080,  9100,  10001, 10101, 10191, 32400, 33789, 33885, 37293, 42323, 44815, 45161, 46255,
    49152, 49664, 49665, 49666, 49667, 49668, 50481, 55442, 55443, 55445, 60000, 62078, 62742,
    64397, 64660, 3261,  3263,  3264,  5001,  5357,  6690,  88,    7000,  51636, 6100,  111,
    2049,  5355,  5900,  5901,  8123,  9091,  9993,  51413};

// The ports the scan workers test in mode 1 (and any mode but 2).
inline constexpr int32_t StandardPorts[] = {
    21,   22,   23,   53,   80,   135,  139,  161,   443,   445,   515,   631,   853,   1883,
    1900, 3306, 3389, 3702, 4070, 5000, 5040, 5353,  5555,  5678,  6100,  6668,  7680,  8008,
    8009, 8080, 8081, 8082, 8443, 8902, 8903, 9000,  9080,  9100,  10001, 10101, 10191, 32400,
    49152, 55442, 55443, 55445, 50481, 62078, 62742, 64397, 64660, 7000, 51413};

// The ports the scan workers test in mode 2.
inline constexpr int32_t ExtraPorts[] = {
    263,   1025,  1026,  1990,  33789, 33885, 37293, 42323, 44815, 45161, 46255,
    49664, 49665, 49666, 49667, 49668, 60000, 3261,  3263,  3264,  5001,  5357,
    6690,  88,    51636, 111,   2049,  5355,  5900,  5901,  8123,  9091,  9993};

static_assert(sizeof KnownPorts / sizeof KnownPorts[0] == 86);
static_assert(sizeof StandardPorts / sizeof StandardPorts[0] == 53);
static_assert(sizeof ExtraPorts / sizeof ExtraPorts[0] == 33);

// Mode of ScanPortList that tests ExtraPorts.
inline constexpr int kExtraPortsMode = 2;

// Tries per port of the fixed lists and of the full scan, in milliseconds.
inline constexpr int kFixedListConnectMs = 120;
inline constexpr int kFullScanConnectMs = 80;
inline constexpr int kFullScanWorkers = 64;
inline constexpr int kLastPort = 65535;

// Tests: the number of workers the next full scans start (0 to 64; 64 is the normal figure).
void SetPortScanWorkerLimitForTest(int32_t workers);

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
