#include "probes/passive_listener.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "base/thread_start.h"
#include "probes/engine_core.h"
#include "probes/net_socket.h"
#include "probes/neighbours.h"

namespace tarvolis {

bool ListenerThread::Start(Body body) {
  std::lock_guard<std::mutex> hold(lock_);
  if (thread_.joinable()) {
    if (run_->running.load()) return true;
    ForgetLocked(kPassiveStopWaitMs);
  }
  auto run = std::make_shared<Run>();
  std::future<void> ended = run->ended.get_future();
  if (!StartThread(thread_, [run, body = std::move(body)]() mutable {
        body(run->running);
        run->ended.set_value();
      })) {
    return false;
  }
  run_ = std::move(run);
  ended_ = std::move(ended);
  return true;
}

bool ListenerThread::Running() {
  std::lock_guard<std::mutex> hold(lock_);
  return thread_.joinable() && run_->running.load();
}

void ListenerThread::Stop(int waitMs) {
  std::lock_guard<std::mutex> hold(lock_);
  if (thread_.joinable()) ForgetLocked(waitMs);
}

void ListenerThread::ForgetLocked(int waitMs) {
  run_->running.store(false);
  if (ended_.wait_for(std::chrono::milliseconds(waitMs)) == std::future_status::ready) {
    thread_.join();
  } else {
    // Still busy (a hardware-address lookup): it ends by itself once it sees its flag cleared.
    thread_.detach();
  }
  run_.reset();
  ended_ = {};
}

namespace {

struct ObservedIp {
  uint32_t ip = 0;  // network order
  unsigned char mac[6] = {};
  int hasMac = 0;
};

// Written by the listener thread only; records under ObservedIpLock, the count also read without.
struct ObservedTable {
  ObservedIp records[kObservedIpCapacity];
  std::atomic<int32_t> count{0};
  std::atomic<int32_t> processed{0};
};

ObservedTable& Observed() {
  static auto* table = new ObservedTable;
  return *table;
}

ListenerThread& PassiveThread() {
  static auto* thread = new ListenerThread;
  return *thread;
}

// The index of ip's record, or -1. Caller holds ObservedIpLock.
int32_t FindObservedLocked(const ObservedTable& t, uint32_t ip) {
  const int32_t n = t.count.load();
  for (int32_t i = 0; i < n; ++i)
    if (t.records[i].ip == ip) return i;
  return -1;
}

bool ParseMacPairs(const char* text, unsigned char mac[6]) {
  unsigned v[6];
  if (std::sscanf(text, "%2x:%2x:%2x:%2x:%2x:%2x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
    return false;
  for (int i = 0; i < 6; ++i) mac[i] = static_cast<unsigned char>(v[i]);
  return true;
}

struct Group {
  int port;
  const char* address;
};
// Read in this order when several have data.
constexpr Group kGroups[] = {{5353, "224.0.0.251"}, {1900, "239.255.255.250"},
                             {3702, "239.255.255.250"}};
constexpr int kGroupCount = static_cast<int>(sizeof kGroups / sizeof kGroups[0]);
constexpr size_t kDatagramBytes = 2048;
constexpr int kPollMs = 400;
constexpr int kIdleSleepMs = 500;

// Receives one datagram from fd and records its sender. Empty, failed and oversized datagrams
// (more than 2048 bytes: the kernel reports the real length with MSG_TRUNC) record nothing.
void ReceiveAndRecord(int fd) {
  unsigned char buffer[kDatagramBytes];
  sockaddr_in from{};
  socklen_t fromLen = sizeof from;
  const ssize_t n = recvfrom(fd, buffer, sizeof buffer, MSG_TRUNC,
                             reinterpret_cast<sockaddr*>(&from), &fromLen);
  if (n < 1 || static_cast<size_t>(n) > sizeof buffer) return;
  if (fromLen < sizeof from || from.sin_family != AF_INET) return;
  if (!IsLocalSubnetHost(from.sin_addr.s_addr, ListenerLocalIp())) return;
  RecordObservedIp(from.sin_addr.s_addr);
}

void PassiveListenerLoop(std::atomic<bool>& running) {
  SocketFd sockets[kGroupCount];
  pollfd set[kGroupCount];
  // Unsigned, as poll takes it: the compiler then sees it stays within the arrays.
  nfds_t open = 0;
  for (const Group& g : kGroups) {
    const int fd = OpenMulticastListener(g.port, g.address);
    if (fd < 0) continue;
    sockets[open].Reset(fd);
    set[open] = {fd, POLLIN, 0};
    ++open;
  }
  while (running.load()) {
    if (open == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
      continue;
    }
    for (nfds_t i = 0; i < open; ++i) set[i].revents = 0;
    if (poll(set, open, kPollMs) <= 0) continue;
    for (nfds_t i = 0; i < open && running.load(); ++i)
      if (set[i].revents & (POLLIN | POLLERR)) ReceiveAndRecord(set[i].fd);
  }
}

}  // namespace

uint32_t ListenerLocalIp() {
  static std::mutex lock;
  static uint32_t cached = 0;
  static uint64_t lookedAt = 0;
  std::lock_guard<std::mutex> hold(lock);
  const uint64_t now = EngineNowMs();
  if (cached == 0 || now - lookedAt >= 1000) {
    char text[64];
    GetRouteLocalIp(text);
    if (!ParseIpv4(text, &cached)) ParseIpv4("127.0.0.1", &cached);
    lookedAt = now;
  }
  return cached;
}

void ResetObservedIpsForTest() {
  ObservedTable& t = Observed();
  std::lock_guard<std::recursive_mutex> hold(ObservedIpLock());
  for (ObservedIp& r : t.records) r = ObservedIp{};
  t.count.store(0);
  t.processed.store(0);
}

}  // namespace tarvolis

using namespace tarvolis;

extern "C" {

int PassiveListenerStart(void) {
  ObservedIpLock();  // created before the thread can use it
  return PassiveThread().Start(PassiveListenerLoop) ? 1 : 0;
}

void PassiveListenerStop(void) { PassiveThread().Stop(kPassiveStopWaitMs); }

int32_t ObservedIpCount(void) { return Observed().count.load(); }

int32_t ObservedProcessedCount(void) { return Observed().processed.load(); }

int GetObservedIp(int32_t n, char* ipOut, char* macOut) {
  if (n < 0) return 0;
  if (ipOut) ipOut[0] = 0;
  if (macOut) macOut[0] = 0;
  ObservedTable& t = Observed();
  std::lock_guard<std::recursive_mutex> hold(ObservedIpLock());
  if (n >= t.count.load()) return 0;
  const ObservedIp& r = t.records[n];
  if (ipOut) FormatIpv4(r.ip, ipOut);
  if (macOut && r.hasMac)
    std::snprintf(macOut, 18, "%02X:%02X:%02X:%02X:%02X:%02X", r.mac[0], r.mac[1], r.mac[2],
                  r.mac[3], r.mac[4], r.mac[5]);
  return 1;
}

int OpenMulticastListener(int port, const char* group) {
  uint32_t groupIp = 0;
  if (port < 1 || port > 65535 || !group || !ParseIpv4(group, &groupIp)) return -1;
  SocketFd fd = OpenInetSocket(SOCK_DGRAM);
  if (!fd.valid()) return -1;
  const int on = 1;
  setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in any = InetAddress(0, static_cast<uint16_t>(port));
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return -1;
  ip_mreq join{};
  join.imr_multiaddr.s_addr = groupIp;
  join.imr_interface.s_addr = 0;
  // Not checked: without a multicast route the socket still hears what reaches the port.
  setsockopt(fd.get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join);
  return fd.Release();
}

void RecordObservedIp(uint32_t ip) {
  ObservedTable& t = Observed();
  {
    std::lock_guard<std::recursive_mutex> hold(ObservedIpLock());
    if (FindObservedLocked(t, ip) >= 0) return;
    const int32_t n = t.count.load();
    if (n >= kObservedIpCapacity) return;
    t.records[n] = ObservedIp{ip, {}, 0};
    t.count.store(n + 1);
  }
  // The lookup takes seconds for a silent host: never under the table's lock.
  char text[16];
  FormatIpv4(ip, text);
  char macText[32];
  unsigned char mac[6];
  if (ResolveMac(text, macText, 2, 250) == 1 && ParseMacPairs(macText, mac)) {
    std::lock_guard<std::recursive_mutex> hold(ObservedIpLock());
    const int32_t i = FindObservedLocked(t, ip);
    if (i >= 0) {
      std::memcpy(t.records[i].mac, mac, sizeof mac);
      t.records[i].hasMac = 1;
    }
  }
  t.processed.fetch_add(1);
}

}  // extern "C"
