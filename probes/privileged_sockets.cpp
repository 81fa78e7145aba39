// The privileged socket helper: created before any library initialises, so this file uses only
// the C library and constant-initialised globals (no C++ static constructor has run yet).
#include "probes/privileged_sockets.h"

#include <linux/capability.h>
#include <linux/if_ether.h>
#include <netinet/in.h>
#include <sys/auxv.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

namespace tarvolis {
namespace {

constexpr int kNetRaw = CAP_NET_RAW;
constexpr int kNetBindService = CAP_NET_BIND_SERVICE;

std::atomic<int> g_channel{-1};  // the program's end of the socket pair, -1 without a helper
std::mutex g_channelLock;        // one request and its answer at a time

bool ReadCaps(__user_cap_data_struct data[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capget, &header, data) == 0;
}

bool WriteCaps(const __user_cap_data_struct data[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capset, &header, data) == 0;
}

bool HoldsAny(const __user_cap_data_struct data[2]) {
  return data[0].permitted != 0 || data[1].permitted != 0;
}

// Every capability set emptied; ambient ones too, so nothing comes back at an exec.
bool DropAllCaps() {
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  __user_cap_data_struct none[2] = {};
  return WriteCaps(none);
}

// The helper keeps CAP_NET_RAW and CAP_NET_BIND_SERVICE (where it had them) and nothing else.
bool KeepSocketCaps() {
  __user_cap_data_struct data[2] = {};
  if (!ReadCaps(data)) return false;
  const uint32_t keep = (1u << kNetRaw) | (1u << kNetBindService);
  __user_cap_data_struct kept[2] = {};
  kept[0].permitted = data[0].permitted & keep;
  kept[0].effective = kept[0].permitted;
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  return WriteCaps(kept);
}

int CreateSocket(char kind) {
  switch (static_cast<PrivilegedSocket>(kind)) {
    case PrivilegedSocket::kArpPacket:
      // Protocol 0: the caller binds it to ETH_P_ARP on one interface.
      return socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    case PrivilegedSocket::kRawIcmp:
      return socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
    case PrivilegedSocket::kDhcpServerPort: {
      const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (fd < 0) return -1;
      const int on = 1;
      sockaddr_in any{};
      any.sin_family = AF_INET;
      any.sin_port = htons(67);
      if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
          setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
          bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
      }
      return fd;
    }
  }
  errno = EINVAL;
  return -1;
}

// Sends the answer: the errno of the creation (0 on success) and, on success, the descriptor.
bool SendAnswer(int channel, int fd, int error) {
  iovec iov{&error, sizeof error};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (fd >= 0) {
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
  }
  for (;;) {
    if (sendmsg(channel, &msg, MSG_NOSIGNAL) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

[[noreturn]] void HelperLoop(int channel) {
  prctl(PR_SET_NAME, "tarvolis-socks", 0, 0, 0);
  // Ends with the program: a parent that dies closes its end, and the read below sees 0.
  prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
  for (;;) {
    char kind = 0;
    const ssize_t n = recv(channel, &kind, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) _exit(0);
    const int fd = CreateSocket(kind);
    const int error = fd < 0 ? errno : 0;
    const bool sent = SendAnswer(channel, fd, error);
    if (fd >= 0) close(fd);
    if (!sent) _exit(0);
  }
}

constexpr const char* kCodeLoadingNames[] = {
    "GCONV_PATH", "LADSPA_PATH", "LV2_PATH", "DSSI_PATH", "FONTCONFIG_FILE", "FONTCONFIG_PATH",
    "FONTCONFIG_SYSROOT", "XLOCALEDIR", "LIBDECOR_PLUGIN_DIR", "GBM_BACKENDS_PATH", "GBM_BACKEND",
    "EGL_DRIVERS_PATH", "EGL_DRIVER", "JACK_DRIVER_DIR", "OPENSSL_CONF", "OPENSSL_MODULES",
    "OPENSSL_ENGINES",
};
// SDL_DYNAMIC_API and SDL's library hints; the Mesa and GLVND loaders; Vulkan, VA-API and VDPAU
// drivers; the ALSA and PipeWire plugin and configuration folders.
constexpr const char* kCodeLoadingPrefixes[] = {
    "LD_", "SDL_", "LIBGL_", "MESA_", "GALLIUM_", "__EGL_", "__GLX_", "__GL_", "VK_", "LIBVA_",
    "VDPAU_", "ALSA_", "PIPEWIRE_", "SPA_",
};

}  // namespace

bool IsCodeLoadingVariable(const char* entry) {
  if (!entry) return false;
  const char* eq = std::strchr(entry, '=');
  const size_t nameLength = eq ? static_cast<size_t>(eq - entry) : std::strlen(entry);
  for (const char* name : kCodeLoadingNames)
    if (std::strlen(name) == nameLength && std::strncmp(entry, name, nameLength) == 0) return true;
  for (const char* prefix : kCodeLoadingPrefixes) {
    const size_t p = std::strlen(prefix);
    if (nameLength >= p && std::strncmp(entry, prefix, p) == 0) return true;
  }
  return false;
}

int RemoveCodeLoadingEnvironment(char** environment) {
  if (!environment) return 0;
  // Compacted in place: no allocation, so it runs before the C++ runtime is set up.
  int removed = 0;
  char** out = environment;
  for (char** in = environment; *in; ++in) {
    if (IsCodeLoadingVariable(*in))
      ++removed;
    else
      *out++ = *in;
  }
  *out = nullptr;
  return removed;
}

void StartPrivilegedSocketHelper(char** envp) {
  if (getauxval(AT_SECURE) != 0) RemoveCodeLoadingEnvironment(envp);
  __user_cap_data_struct caps[2] = {};
  if (g_channel.load() >= 0 || !ReadCaps(caps) || !HoldsAny(caps)) return;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) == 0) {
    const pid_t pid = fork();
    if (pid == 0) {
      const int channel = pair[1];
      close(pair[0]);
      // Nothing of the program's but the standard streams and the channel stays open.
      if (channel > 3) syscall(SYS_close_range, 3u, static_cast<unsigned>(channel - 1), 0u);
      syscall(SYS_close_range, static_cast<unsigned>(channel + 1), ~0u, 0u);
      if (!KeepSocketCaps()) _exit(0);
      HelperLoop(channel);
    }
    close(pair[1]);
    if (pid > 0)
      g_channel.store(pair[0]);
    else
      close(pair[0]);
  }
  // With or without a helper, this process keeps no capability. Should the drop fail, the
  // program must not go on holding privilege while its libraries start.
  if (!DropAllCaps()) _exit(70);
}

bool PrivilegedSocketHelperRunning() { return g_channel.load() >= 0; }

int OpenPrivilegedSocket(PrivilegedSocket kind) {
  const int channel = g_channel.load();
  if (channel < 0) return CreateSocket(static_cast<char>(kind));
  std::lock_guard<std::mutex> hold(g_channelLock);
  const char request = static_cast<char>(kind);
  ssize_t n;
  do n = send(channel, &request, 1, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  if (n != 1) {
    errno = EPERM;
    return -1;
  }
  int error = 0;
  iovec iov{&error, sizeof error};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  do n = recvmsg(channel, &msg, MSG_CMSG_CLOEXEC);
  while (n < 0 && errno == EINTR);
  int fd = -1;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); n > 0 && c; c = CMSG_NXTHDR(&msg, c))
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS &&
        c->cmsg_len == CMSG_LEN(sizeof(int)))
      std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
  if (n != static_cast<ssize_t>(sizeof error) || (fd < 0 && error == 0)) {
    if (fd >= 0) close(fd);
    errno = EPERM;
    return -1;
  }
  if (fd < 0) {
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace tarvolis
