// Socket helpers shared by the engine's probes: IPv4 text parsing, the engine clock, deadlines,
// an owning descriptor, the non-blocking TCP connect with its three answers, and bounded
// poll-based send and receive. Sockets are IPv4, SOCK_CLOEXEC, non-blocking; sends use
// MSG_NOSIGNAL.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace tarvolis {

// Monotonic milliseconds (64 bits, no wrap).
uint64_t EngineNowMs();

// A point in time ms milliseconds from now; negative limits count as 0.
class Deadline {
 public:
  explicit Deadline(int ms);
  bool Passed() const;
  // Milliseconds left, 0 once passed; fits a poll() timeout.
  int RemainingMs() const;

 private:
  uint64_t at_;
};

// The dotted-quad parser: true with *ip in network order for "a.b.c.d" (each 0-255).
bool ParseIpv4(const char* text, uint32_t* ip);
// Writes ip (network order) as dotted text into out (at least 16 bytes).
void FormatIpv4(uint32_t ip, char* out);

// The one rule of the addresses this program probes, records and shows: a host (1-254) of the /24
// of localIp, and only when localIp is a "192." address. Both in network order. Every address
// that comes from the network (heard, announced, answered) is checked with it.
bool IsLocalSubnetHost(uint32_t ip, uint32_t localIp);
// The same for dotted texts; false when either is not one.
bool IsLocalSubnetHostText(const char* ip, const char* localIp);

// An IPv4 socket address (ip in network order, port in host order).
sockaddr_in InetAddress(uint32_t ip, uint16_t port);

// The local address the kernel would send from toward ip (network order), found with a UDP
// connect: only the routing table is asked, nothing is sent.
bool SourceAddressToward(uint32_t ip, uint16_t port, uint32_t* local);

// Owns a descriptor; closes it when it goes.
class SocketFd {
 public:
  SocketFd() = default;
  explicit SocketFd(int fd) : fd_(fd) {}
  SocketFd(const SocketFd&) = delete;
  SocketFd& operator=(const SocketFd&) = delete;
  SocketFd(SocketFd&& o) noexcept : fd_(o.Release()) {}
  SocketFd& operator=(SocketFd&& o) noexcept;
  ~SocketFd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release();
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// A non-blocking IPv4 socket of the given type (SOCK_STREAM, SOCK_DGRAM), close-on-exec.
SocketFd OpenInetSocket(int type, int protocol = 0);

enum class ConnectResult {
  kConnected,  // writable and SO_ERROR 0
  kRefused,    // ECONNREFUSED: the host answered with a reset
  kTimeout,    // no answer within the limit
  kError,      // unreachable, no socket, bad address
};

// Non-blocking TCP connect to ip:port (network order ip, host order port) waited for at most ms.
// On kConnected and a non-null socket, the connected non-blocking socket is handed over.
ConnectResult ConnectTcp(uint32_t ip, uint16_t port, int ms, SocketFd* connected = nullptr);

// Waits until fd has one of events or the deadline passes. Returns the revents seen, 0 at the
// deadline, -1 on a poll error. EINTR is retried against the same deadline.
int PollUntil(int fd, short events, const Deadline& deadline);

// Sends all n bytes before the deadline (MSG_NOSIGNAL). False on error or time-out.
bool SendAll(int fd, const void* data, size_t n, const Deadline& deadline);

}  // namespace tarvolis
