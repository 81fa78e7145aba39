#include "probes/host_names.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "base/thread_start.h"
#include "probes/dns_message.h"
#include "probes/engine_core.h"
#include "probes/multicast_discovery.h"
#include "probes/net_socket.h"
#include "probes/netbios.h"
#include "probes/snmp.h"

namespace tarvolis {

const char* const kProbeStepTexts[kProbeStepCount] = {
    "Hostname: cache locale",           "Hostname: mDNS reverse multipass",
    "Hostname: NetBIOS NBSTAT",         "Hostname: LLMNR reverse",
    "Hostname: DNS inverso (max 15 s)", "Hostname: SSDP / UPnP",
    "Hostname: SNMP sysName",           "Hostname: titolo HTTP",
};

void ReverseDnsWorker(TReverseDnsJob* job) {
  job->name[0] = 0;
  job->result = getnameinfo(reinterpret_cast<const sockaddr*>(&job->addr), sizeof job->addr, job->name,
                            sizeof job->name, nullptr, 0, NI_NAMEREQD);
  if (job->result != 0) job->name[0] = 0;
}

namespace {

constexpr uint16_t kLlmnrPort = 5355;
constexpr int kReverseMdnsStepMs = 1100;
constexpr int kReverseMdnsResendMs = 350;
constexpr int kReplyWaitMs = 250;
constexpr int kSnmpWaitMs = 350;
constexpr int kTitleFetchMs = 500;

// ---- One cascade ------------------------------------------------------------------------------

// Publishes the calling thread's step for the stall panel while it lives.
class StepActivity {
 public:
  StepActivity(const char* ip, ProbeStep step) { SetProbeActivity(ip, kProbeStepTexts[step]); }
  ~StepActivity() { ClearProbeActivity(); }
  StepActivity(const StepActivity&) = delete;
  StepActivity& operator=(const StepActivity&) = delete;
};

class Cascade {
 public:
  Cascade(const char* ip, uint32_t addr) : ip_(ip), addr_(addr) {}

  bool found() const { return found_; }
  const char* result() const { return result_; }

  // Adds a usable name to the result list once (equivalent names are not repeated).
  void Accept(const char* name) {
    if (!name[0] || !IsUsableHostName(name)) return;
    if (!result_[0])
      CopyBounded(name, result_, sizeof result_);
    else
      AppendInfoUnique(result_, sizeof result_, name);
    found_ = true;
  }

  // Accepts the name stored for the host when its priority is at least minPriority (above 0).
  // True when the stored priority reached it.
  bool AcceptStored(int32_t minPriority = 1) {
    THostInfo info;
    if (!CopyHostInfo(addr_, &info) || info.priority < minPriority || info.priority <= 0) return false;
    Accept(info.name);
    return true;
  }

  void Run() {
    { StepActivity a(ip_, kStepCache); AcceptStored(); }
    { StepActivity a(ip_, kStepReverseMdns); ReverseMdns(); }
    { StepActivity a(ip_, kStepNetbios); Netbios(); }
    { StepActivity a(ip_, kStepLlmnr); Llmnr(); }
    { StepActivity a(ip_, kStepReverseDns); ReverseDns(); }
    {
      StepActivity a(ip_, kStepSsdpUpnp);
      char name[256] = {};
      if (ProbeSsdpUpnp(ip_, name)) Accept(name);
    }
    { StepActivity a(ip_, kStepSnmp); Snmp(); }
    { StepActivity a(ip_, kStepHttpTitle); WebTitle(); }
  }

 private:
  // Waits until the deadline for one whole datagram from the host itself; others are dropped.
  size_t ReceiveFromHost(int fd, const Deadline& deadline, unsigned char* buf, size_t size) {
    while (!deadline.Passed()) {
      uint32_t sender = 0;
      const long n = ReceiveDatagram(fd, std::max(1, deadline.RemainingMs()), buf, size, &sender);
      if (n > 0 && static_cast<size_t>(n) <= size && sender == addr_) return static_cast<size_t>(n);
    }
    return 0;
  }

  void ReverseMdns() {
    SocketFd fd = OpenInetSocket(SOCK_DGRAM);
    if (!fd.valid()) return;
    JoinMdnsGroup(fd.get());
    char reverse[32];
    FormatReverseName(addr_, reverse);
    unsigned char query[64];
    const int32_t qlen = BuildMdnsQuery(reverse, 1, query, sizeof query);
    const uint32_t group = htonl(kMdnsGroup);
    auto sendPair = [&] {
      SendDatagram(fd.get(), group, kMdnsPort, query, static_cast<size_t>(qlen));
      SendDatagram(fd.get(), addr_, kMdnsPort, query, static_cast<size_t>(qlen));
    };
    sendPair();
    const Deadline end(kReverseMdnsStepMs);
    uint64_t lastSend = EngineNowMs();
    int resends = 0;
    while (!end.Passed()) {
      if (resends < 2 && EngineNowMs() - lastSend >= kReverseMdnsResendMs) {
        sendPair();
        lastSend = EngineNowMs();
        ++resends;
      }
      // An answer from any sender counts: the PTR record's owner says which host it names.
      if (ReceiveMdnsReply(fd.get(), std::min(60, std::max(1, end.RemainingMs())), 0) &&
          AcceptStored(kNameReversePtrMulticast))
        return;
    }
    fd.Reset();
    AcceptStored();
  }

  void Netbios() {
    SocketFd fd = OpenInetSocket(SOCK_DGRAM);
    if (!fd.valid() || !SendDatagram(fd.get(), addr_, kNetbiosPort, kNbstatQuery, kNbstatQuerySize))
      return;
    unsigned char buf[576];
    const size_t n = ReceiveFromHost(fd.get(), Deadline(kReplyWaitMs), buf, sizeof buf);
    char name[256];
    if (!ParseNbstatName(buf, n, name, sizeof name)) return;
    StoreHostName(addr_, name, kNameNetbios);
    Accept(name);
  }

  void Llmnr() {
    SocketFd fd = OpenInetSocket(SOCK_DGRAM);
    if (!fd.valid()) return;
    char reverse[32];
    FormatReverseName(addr_, reverse);
    unsigned char query[64];
    const int32_t qlen = BuildMdnsQuery(reverse, 0, query, sizeof query);
    if (!SendDatagram(fd.get(), addr_, kLlmnrPort, query, static_cast<size_t>(qlen))) return;
    unsigned char buf[1024];
    const size_t n = ReceiveFromHost(fd.get(), Deadline(kReplyWaitMs), buf, sizeof buf);
    if (n > 12) ParseMdnsReply(buf, static_cast<int32_t>(n), addr_);
    AcceptStored();
  }

  void ReverseDns() {
    TReverseDnsJob job;
    switch (CascadeReverseLookups().Lookup(addr_, kReverseDnsWaitMs, &job)) {
      case ReverseLookupPool::Outcome::kNotStarted:
        return;
      case ReverseLookupPool::Outcome::kGivenUp:
        RecordStalledProbe();
        return;
      case ReverseLookupPool::Outcome::kDone:
        break;
    }
    if (job.result != 0 || !job.name[0] || std::strcmp(job.name, ip_) == 0) return;
    StoreHostName(addr_, job.name, kNameReverseDns);
    Accept(job.name);
  }

  void Snmp() {
    SocketFd fd = OpenInetSocket(SOCK_DGRAM);
    if (!fd.valid() ||
        !SendDatagram(fd.get(), addr_, kSnmpPort, kSnmpSysNameRequest, kSnmpSysNameRequestSize))
      return;
    unsigned char buf[1024];
    const size_t n = ReceiveFromHost(fd.get(), Deadline(kSnmpWaitMs), buf, sizeof buf);
    char name[256];
    if (!ParseSnmpSysName(buf, n, name, sizeof name) || !IsUsableHostName(name)) return;
    StoreHostName(addr_, name, kNameSnmpSysName);
    Accept(name);
  }

  void WebTitle() {
    static thread_local char response[kHttpGetBufferSize];
    char title[256];
    for (int port : kTitlePorts) {
      if (!TcpPortOpen(ip_, port)) continue;
      if (HttpGet(ip_, port, "/", response, kTitleFetchMs) <= 0) continue;
      if (!ExtractBetween(response, "<title>", "</title>", title, sizeof title) ||
          !IsUsableHostName(title))
        continue;
      StoreHostName(addr_, title, kNameHtmlTitle);
      Accept(title);
      return;
    }
  }

  const char* ip_;
  uint32_t addr_;
  char result_[1024] = {};
  bool found_ = false;
};

}  // namespace

struct ReverseLookupPool::State {
  struct Pending {
    TReverseDnsJob job;
    bool done = false;  // under State::m
  };
  struct Slot {
    uint32_t ip = 0;
    std::shared_ptr<Pending> pending;
  };
  LookupFn lookup;
  mutable std::mutex m;
  std::condition_variable cv;
  std::vector<Slot> slots;
};

ReverseLookupPool::ReverseLookupPool(LookupFn lookup, int capacity) : state_(std::make_shared<State>()) {
  state_->lookup = lookup;
  state_->slots.resize(static_cast<size_t>(std::max(capacity, 1)));
}

ReverseLookupPool::Outcome ReverseLookupPool::Lookup(uint32_t ip, int waitMs, TReverseDnsJob* result) {
  std::unique_lock<std::mutex> lock(state_->m);
  std::shared_ptr<State::Pending> pending;
  State::Slot* free = nullptr;
  for (auto& slot : state_->slots) {
    if (slot.pending && slot.ip == ip) pending = slot.pending;
    if (!slot.pending && !free) free = &slot;
  }
  if (!pending) {
    if (!free) return Outcome::kNotStarted;
    pending = std::make_shared<State::Pending>();
    pending->job.addr.sin_family = AF_INET;
    pending->job.addr.sin_addr.s_addr = ip;
    const bool started = StartDetachedThread([state = state_, pending] {
      state->lookup(&pending->job);
      std::lock_guard<std::mutex> done(state->m);
      pending->done = true;
      for (auto& slot : state->slots)
        if (slot.pending == pending) slot = {};
      state->cv.notify_all();
    });
    if (!started) return Outcome::kNotStarted;
    free->ip = ip;
    free->pending = pending;
  }
  if (!state_->cv.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return pending->done; }))
    return Outcome::kGivenUp;
  *result = pending->job;
  return Outcome::kDone;
}

int ReverseLookupPool::Running() const {
  std::lock_guard<std::mutex> lock(state_->m);
  return static_cast<int>(std::count_if(state_->slots.begin(), state_->slots.end(),
                                        [](const State::Slot& s) { return s.pending != nullptr; }));
}

ReverseLookupPool& CascadeReverseLookups() {
  static ReverseLookupPool* pool = new ReverseLookupPool(ReverseDnsWorker, kMaxReverseLookups);
  return *pool;
}

}  // namespace tarvolis

extern "C" int ResolveHostName(const char* ip, char* out, int32_t size) {
  using namespace tarvolis;
  if (!out || size <= 0) return 0;
  out[0] = 0;
  if (!ip) return 0;
  uint32_t addr = 0;
  if (ParseIpv4(ip, &addr) && addr != 0 && addr != 0xffffffffu) {
    Cascade cascade(ip, addr);
    cascade.Run();
    if (cascade.found()) {
      CopyBounded(cascade.result(), out, static_cast<size_t>(size));
      return 1;
    }
  }
  CopyBounded(ip, out, static_cast<size_t>(size));
  return 0;
}
