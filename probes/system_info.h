// Facts about the computer that runs the scan, for the scan log header: the operating system
// with its version and kernel build, the processor name, and the network interface that holds
// an IPv4 address.
//
// Provides: the engine's C exports (caller-owned buffers, at most size-1 bytes written, always
// terminated, 1 found / 0 nothing) read from /etc/os-release (else /usr/lib/os-release),
// uname, /proc/cpuinfo and getifaddrs, plus the pure parsers they use. Nothing is cached: each
// call reads again. Nothing is sent on the network. Leaves out: adapter descriptions (Linux
// interfaces only have names), hot-plug notices.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern "C" {

// "NAME - VERSION (build KERNEL)"; "Linux" when no name can be read. 1 with the text; 0 when
// the buffer is missing or size is below 1.
int WindowsVersionText(char* out, int32_t size);
// The processor's model name; 1 with the text, else 0 with "".
int CpuNameText(char* out, int32_t size);
// The name of the first interface holding the IPv4 address ip; 1 with it, else 0 with "".
int AdapterNameForIp(const char* ip, char* out, int32_t size);

}  // extern "C"

namespace tarvolis {

// The value of key in os-release text: surrounding quotes removed, backslash escapes undone,
// blanks trimmed; "" when the key is missing.
std::string OsReleaseValue(std::string_view osRelease, std::string_view key);
// The version text from os-release text and a kernel release: name (else "Linux"), " - " and
// VERSION (else VERSION_ID) when there is one, " (build " kernel ")" when kernel is not empty;
// at most 511 characters.
std::string OsVersionFrom(std::string_view osRelease, std::string_view kernel);
// The processor name of /proc/cpuinfo text: the first "model name" value, else "Hardware",
// else "Processor" (ARM); trimmed; "" when none.
std::string CpuNameFrom(std::string_view cpuinfo);
// The name of the first (interface, IPv4 text) pair whose address equals ip; "" when none.
std::string AdapterNameIn(const std::vector<std::pair<std::string, std::string>>& addresses,
                          std::string_view ip);
// Copies text into out (at most size-1 bytes, terminated). Does nothing for a missing buffer
// or a size below 1.
void CopyToBuffer(std::string_view text, char* out, int32_t size);

}  // namespace tarvolis
