#include "probes/net_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

namespace tarvolis {

uint64_t EngineNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

Deadline::Deadline(int ms) : at_(EngineNowMs() + static_cast<uint64_t>(ms > 0 ? ms : 0)) {}

bool Deadline::Passed() const { return EngineNowMs() >= at_; }

int Deadline::RemainingMs() const {
  const uint64_t now = EngineNowMs();
  if (now >= at_) return 0;
  const uint64_t left = at_ - now;
  return left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
}

bool ParseIpv4(const char* text, uint32_t* ip) {
  if (!text || !ip) return false;
  in_addr a{};
  if (inet_pton(AF_INET, text, &a) != 1) return false;
  *ip = a.s_addr;
  return true;
}

void FormatIpv4(uint32_t ip, char* out) {
  const auto* b = reinterpret_cast<const unsigned char*>(&ip);
  std::snprintf(out, 16, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

bool IsLocalSubnetHost(uint32_t ip, uint32_t localIp) {
  const uint32_t host = ntohl(ip), local = ntohl(localIp);
  const uint32_t last = host & 0xffu;
  return (local >> 24) == 192 && (host & 0xffffff00u) == (local & 0xffffff00u) && last >= 1 &&
         last <= 254;
}

bool IsLocalSubnetHostText(const char* ip, const char* localIp) {
  uint32_t a = 0, b = 0;
  return ParseIpv4(ip, &a) && ParseIpv4(localIp, &b) && IsLocalSubnetHost(a, b);
}

sockaddr_in InetAddress(uint32_t ip, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = ip;
  return sa;
}

bool SourceAddressToward(uint32_t ip, uint16_t port, uint32_t* local) {
  SocketFd fd = OpenInetSocket(SOCK_DGRAM);
  if (!fd.valid() || !local) return false;
  sockaddr_in to = InetAddress(ip, port);
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return false;
  sockaddr_in me{};
  socklen_t len = sizeof me;
  if (getsockname(fd.get(), reinterpret_cast<sockaddr*>(&me), &len) != 0) return false;
  *local = me.sin_addr.s_addr;
  return *local != 0;
}

SocketFd& SocketFd::operator=(SocketFd&& o) noexcept {
  if (this != &o) Reset(o.Release());
  return *this;
}

SocketFd::~SocketFd() { Reset(); }

int SocketFd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void SocketFd::Reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

SocketFd OpenInetSocket(int type, int protocol) {
  return SocketFd(socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol));
}

int PollUntil(int fd, short events, const Deadline& deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, deadline.RemainingMs());
    if (n > 0) return p.revents;
    if (n == 0) return 0;
    if (errno != EINTR) return -1;
    if (deadline.Passed()) return 0;
  }
}

ConnectResult ConnectTcp(uint32_t ip, uint16_t port, int ms, SocketFd* connected) {
  if (ip == 0 || ip == 0xffffffffu || port == 0) return ConnectResult::kError;
  const Deadline deadline(ms);
  SocketFd fd = OpenInetSocket(SOCK_STREAM);
  if (!fd.valid()) return ConnectResult::kError;
  sockaddr_in sa = InetAddress(ip, port);
  int rc = connect(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  while (rc != 0 && errno == EINTR) rc = connect(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  int err = 0;
  if (rc != 0) {
    if (errno == ECONNREFUSED) return ConnectResult::kRefused;
    if (errno != EINPROGRESS && errno != EALREADY) return ConnectResult::kError;
    const int ev = PollUntil(fd.get(), POLLOUT, deadline);
    if (ev == 0) return ConnectResult::kTimeout;
    if (ev < 0) return ConnectResult::kError;
    // Writable alone is not success: a refused or unreachable connect is writable too.
    socklen_t len = sizeof err;
    if (getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return ConnectResult::kError;
    if (err == 0 && !(ev & POLLOUT)) return ConnectResult::kError;
  }
  if (err == ECONNREFUSED) return ConnectResult::kRefused;
  if (err == ETIMEDOUT) return ConnectResult::kTimeout;
  if (err != 0) return ConnectResult::kError;
  if (connected) *connected = std::move(fd);
  return ConnectResult::kConnected;
}

bool SendAll(int fd, const void* data, size_t n, const Deadline& deadline) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t sent = send(fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      p += sent;
      n -= static_cast<size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int ev = PollUntil(fd, POLLOUT, deadline);
      if (ev <= 0 || (ev & (POLLERR | POLLHUP | POLLNVAL))) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace tarvolis
