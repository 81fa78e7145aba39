// Test hook of the screen tests: a fixed device table shown by the main screen without any
// scanning, and the panel values a card click sets written to standard output.
//
// Fixture text, one "key=value" a line ('#' starts a comment line):
//   global keys: scan_running, large_layout, display4k (0/1), stalled (an address that counts as
//     marked; repeatable), gateway_slot, gateway_hosts, filler (occupy slots up to this count
//     with plain answered devices), cycle (the cycle number, for the buttons that wait for one),
//     local_ip (this computer's address: the panel's tasks probe only hosts of its /24),
//     changing_cards (0/1: the first-seen time of every card moves on once a second, for
//     measuring a grid that keeps changing);
//   "device" starts the next slot; its keys: ip, mac, host, vendor, model, http, dhcp, probe,
//     description, first_seen, state, answered, trusted, observed,
//     type, os_assigned, os_scan, os_final, ports (the open ports, as if scanned this cycle).
#pragma once

#include <string>
#include <string_view>

namespace tarvolis {

// Name of the environment variable holding the fixture file (relative to the program's folder).
inline constexpr const char* kTestFixtureVariable = "TARVOLIS_TEST_FIXTURE";

// Fills the device table and the shared flags from fixture text; false (and an error text) on a
// line it cannot read. The caller makes sure no other thread touches the table.
bool LoadTestFixture(std::string_view text, std::string* error = nullptr);

// The line printed for the panel's values: "[FIXTURE] PANEL open=.. ip=.. host=.. vendor=..
// mac=.. os=.. generation=..".
std::string PanelReportLine();

// When the environment variable names a fixture file: loads it and runs the frame loop of the
// main screen on it until the window is closed (ends through ExitProgram, never returns). False
// at once when the variable is not set; when the file cannot be read, the reason is printed and
// the program ends with exit code 2.
bool RunTestFixtureIfRequested();

// The line printed whenever the panel tasks' texts change: "[FIXTURE] TASKS ports=.. | ssh=.. |
// stim=.. | ping=.. | fullscan=<state> | added=<ports added by the full scan>".
std::string PanelTasksReportLine();

}  // namespace tarvolis
