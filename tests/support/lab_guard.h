// Checks that a test which sends packets runs where it may: inside a network namespace of our
// own lab, never in the machine's own namespace.
#pragma once

namespace tarvolis::test {

// The lab's names and addresses, as tools/lab makes them.
inline constexpr const char* kLabScannerNamespace = "tvl-scan";
inline constexpr const char* kLabScannerIp = "192.168.77.10";
inline constexpr const char* kLabGatewayIp = "192.168.77.1";

// True when this process's network namespace is provably not the machine's own: it differs from
// PID 1's, or (where PID 1's cannot be read) it holds only loopback or is the lab's scanner.
bool InIsolatedNamespace();

// True when the only network interface here is loopback (a fresh `unshare -n` namespace).
bool InLoopbackOnlyNamespace();

// True when this process runs in the lab's scanner namespace: /run/netns/tvl-scan, or the
// namespace named by TARVOLIS_LAB_SCANNER (set by `tools/lab run` for a lab made with LAB=name).
bool InLabScannerNamespace();

}  // namespace tarvolis::test
