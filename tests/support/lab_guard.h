// Checks that a test which sends packets runs where it may: inside a network namespace of our
// own lab, never in the machine's own namespace.
#pragma once

namespace tarvolis::test {

// The lab's names and addresses, as tools/lab makes them.
inline constexpr const char* kLabScannerNamespace = "tvl-scan";
inline constexpr const char* kLabScannerIp = "192.168.77.10";
inline constexpr const char* kLabGatewayIp = "192.168.77.1";

// True when this process's network namespace is not the one of PID 1 (the machine's own).
bool InIsolatedNamespace();

// True when this process runs in the lab's scanner namespace: /run/netns/tvl-scan, or the
// namespace named by TARVOLIS_LAB_SCANNER (set by `tools/lab run` for a lab made with LAB=name).
bool InLabScannerNamespace();

}  // namespace tarvolis::test
