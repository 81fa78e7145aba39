// The sockets that need a capability: the ARP packet socket and the raw ICMP socket
// (CAP_NET_RAW) and the DHCP listener's UDP port 67 (CAP_NET_BIND_SERVICE).
//
// Privilege stays in a small helper process. StartPrivilegedSocketHelper runs first thing in the
// program, before any library initialises: when the process holds a capability it forks the
// helper, which keeps only those two capabilities, closes every other descriptor and does nothing
// but create these three kinds of socket on request and pass them back over a Unix socket pair
// (SCM_RIGHTS). It reads one request byte at a time and never receives from a socket it creates.
// The program itself then drops every capability for good, before SDL, OpenGL, FreeType or the
// sound library start. When it was started with file capabilities (AT_SECURE) it also removes the
// environment variables that make those libraries load code or configuration of the caller's
// choosing (RemoveCodeLoadingEnvironment).
//
// Without the helper (tests, or a process without capabilities) the sockets are created in the
// calling process, which then needs the capability itself or gets EPERM.
#pragma once

#include <cstdint>

namespace tarvolis {

enum class PrivilegedSocket : char {
  kArpPacket = 'A',        // AF_PACKET, SOCK_DGRAM, protocol 0, non-blocking
  kRawIcmp = 'I',          // AF_INET, SOCK_RAW, IPPROTO_ICMP, non-blocking
  kDhcpServerPort = 'D',   // AF_INET UDP, SO_REUSEADDR and SO_BROADCAST, bound to 0.0.0.0:67
};

// A new socket of that kind (close-on-exec), or -1 with errno set (EPERM when not permitted or
// when the helper is gone).
int OpenPrivilegedSocket(PrivilegedSocket kind);

// Called once, first thing (before any library initialiser): starts the helper and drops every
// capability of this process when it holds any, and under AT_SECURE removes the environment
// variables of RemoveCodeLoadingEnvironment from envp, the process's environment array (passed
// in: the C library's `environ` is not set up yet at that point). Uses only the C library.
void StartPrivilegedSocketHelper(char** envp);

// True when a helper was started and this process gave up its capabilities.
bool PrivilegedSocketHelperRunning();

// Removes from the environment every variable that makes a library of the program load code, a
// plugin or a configuration naming one: SDL's hints, the OpenGL/EGL/GBM/Vulkan driver loaders,
// the X locale and decoration plugin folders, the sound libraries' plugin paths, fontconfig's
// and OpenSSL's configuration, LD_* and GCONV_PATH. Returns how many were removed.
int RemoveCodeLoadingEnvironment(char** environment);

// True for a "NAME=value" entry that RemoveCodeLoadingEnvironment removes.
bool IsCodeLoadingVariable(const char* entry);

}  // namespace tarvolis
