// The host-name cascade against the lab's name-giving devices (tools/lab/devices/4x, 5x).
#include "probes/host_names.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "probes/engine_core.h"
#include "probes/multicast_discovery.h"
#include "tests/probes/host_names_test_support.h"
#include "tests/support/time_limits.h"

namespace tarvolis {
namespace {

using test::EndsWithinMs;
using test::kPatienceMs;
using test::NowMs;
using test::WaitUntil;
constexpr auto Record = test::HostRecord;

// The steps' own waits for a host that answers none of them: reverse mDNS, NetBIOS, LLMNR, the
// SSDP window and SNMP; a web title port that drops the connect waits 120 ms.
constexpr int64_t kReverseMdnsStepMs = 1100;
constexpr int64_t kStepsAfterMdnsMs = 250 + 250 + 700 + 350;
constexpr int64_t kTitlePortWaitMs = 120;

struct Resolved {
  int ret;
  std::string names;
  uint64_t ms;
};

Resolved Resolve(const char* ip, int32_t size = 1024) {
  std::string out(static_cast<size_t>(size), '\x7f');
  const uint64_t start = NowMs();
  const int ret = ResolveHostName(ip, out.data(), size);
  return {ret, out.c_str(), NowMs() - start};
}

class NamesCascadeLab : public ::testing::Test {
 protected:
  void SetUp() override {
    ProbeEngineInit();
    ResetEngineTablesForTest();
  }
};

// Devices that only one step can name, with that step's result and priority.
struct StepCase {
  const char* what;
  const char* ip;
  const char* names;   // the result list
  const char* stored;  // the host-information name
  int32_t priority;
};
constexpr StepCase kStepCases[] = {
    {"reverse mDNS", "192.168.77.41", "lab-mdns41", "lab-mdns41", kNameReversePtrMulticast},
    // The lab's sleep proxy (.53) answers from its own address for the sleeping .58.
    {"reverse mDNS from a sleep proxy", "192.168.77.58", "sleeping-mac58", "sleeping-mac58",
     kNameReversePtrMulticast},
    {"NetBIOS node status", "192.168.77.42", "LABNAS42", "LABNAS42", kNameNetbios},
    {"SNMP sysName", "192.168.77.43", "lab-switch43", "lab-switch43", kNameSnmpSysName},
    {"reverse DNS", "192.168.77.44", "lab-printer44.lan", "lab-printer44", kNameReverseDns},
    {"UPnP friendly name", "192.168.77.45", "Lab Media Renderer", "Lab Media Renderer", kNameUpnpFriendly},
    {"SSDP keyword class", "192.168.77.46", "Roku", "Roku", kNameSsdpKeyword},
    {"LLMNR reverse", "192.168.77.47", "lab-llmnr47", "lab-llmnr47", kNameReversePtrMulticast},
    {"web title", "192.168.77.52", "Lab Camera Page", "Lab Camera Page", kNameHtmlTitle},
};

void ExpectStepResult(const StepCase& c, const Resolved& r) {
  EXPECT_EQ(r.ret, 1) << c.what;
  EXPECT_EQ(r.names, c.names) << c.what;
  const THostInfo info = Record(c.ip);
  EXPECT_STREQ(info.name, c.stored) << c.what;
  EXPECT_EQ(info.priority, c.priority) << c.what;
}

TEST_F(NamesCascadeLab, EachStepFindsItsDevicesName) {
  for (const StepCase& c : kStepCases) ExpectStepResult(c, Resolve(c.ip));
  EXPECT_STREQ(Record("192.168.77.45").info, "LabRender 2");
}

// As the scan workers do: every cascade at once, each with its own sockets and answers.
TEST_F(NamesCascadeLab, ConcurrentCascadesKeepTheirOwnAnswers) {
  constexpr size_t n = std::size(kStepCases);
  Resolved results[n];
  std::vector<std::thread> workers;
  for (size_t i = 0; i < n; ++i) workers.emplace_back([&, i] { results[i] = Resolve(kStepCases[i].ip); });
  for (auto& w : workers) w.join();
  for (size_t i = 0; i < n; ++i) ExpectStepResult(kStepCases[i], results[i]);
}

TEST_F(NamesCascadeLab, ReverseMdnsAnswerEndsItsStepEarly) {
  // Both hosts refuse TCP and answer reverse DNS at once, and every other step waits out its
  // limit for them; only .41 answers over mDNS, which ends the 1100 ms step as soon as the
  // answer is read. A cascade that waited the mDNS step out takes at least all the limits.
  constexpr int64_t kAllLimitsMs = kReverseMdnsStepMs + kStepsAfterMdnsMs;
  const Resolved mdns = Resolve("192.168.77.41");
  const Resolved other = Resolve("192.168.77.44");
  EXPECT_GE(other.ms, static_cast<uint64_t>(kAllLimitsMs)) << "without an answer the step is waited out";
  EXPECT_LT(mdns.ms, static_cast<uint64_t>(kAllLimitsMs)) << mdns.ms << " vs " << other.ms;
}

// Multicast reverse queries for a name that the lab's mDNS listener heard from the scanner, by
// source port: each cascade's socket has its own, so other probes running meanwhile do not count.
std::map<std::string, int> ReverseQueriesByPort(const std::string& reverseName) {
  std::map<std::string, int> byPort;
  std::istringstream log(test::LabDeviceLog("mdnslog53", "python3.log"));
  const std::string prefix = "Q " + reverseName + " 12 8001 from 192.168.77.10 ";
  for (std::string line; std::getline(log, line);)
    if (line.rfind(prefix, 0) == 0) ++byPort[line.substr(prefix.size())];
  return byPort;
}

// Returns once the lab's mDNS listener has logged a query sent now: every query the scanner sent
// before it is then in the log, however busy the machine.
void AwaitQueriesLogged() {
  const std::string marker = test::SendMarkerQuery();
  const std::string line = "Q " + marker + " 12 0001 from 192.168.77.10 ";
  EXPECT_TRUE(WaitUntil([&] { return test::LabDeviceLog("mdnslog53", "python3.log").find(line) != std::string::npos; },
                        kPatienceMs, 20))
      << "the listener never logged the marker " << marker;
}

// Counts per port added since the earlier snapshot.
std::multiset<int> NewCounts(const std::map<std::string, int>& before, const std::map<std::string, int>& after) {
  std::multiset<int> counts;
  for (const auto& [port, n] : after) {
    const auto old = before.find(port);
    const int added = n - (old == before.end() ? 0 : old->second);
    if (added > 0) counts.insert(added);
  }
  return counts;
}

TEST_F(NamesCascadeLab, ReverseMdnsSendsAtMostTwoMoreQueriesAndStopsOnAnAnswer) {
  const auto silentBefore = ReverseQueriesByPort("59.77.168.192.in-addr.arpa");
  const auto answeredBefore = ReverseQueriesByPort("41.77.168.192.in-addr.arpa");
  Resolve("192.168.77.59");
  Resolve("192.168.77.41");
  AwaitQueriesLogged();
  const auto silent = NewCounts(silentBefore, ReverseQueriesByPort("59.77.168.192.in-addr.arpa"));
  const auto answered = NewCounts(answeredBefore, ReverseQueriesByPort("41.77.168.192.in-addr.arpa"));
  EXPECT_EQ(silent.count(3), 1u) << "the first sending and two more for the silent host";
  EXPECT_EQ(answered.count(1), 1u) << "one sending: the answer ends the step";
}

TEST_F(NamesCascadeLab, ServiceInstanceAnswerWaitsForTheEndOfTheMdnsStep) {
  const auto before = ReverseQueriesByPort("55.77.168.192.in-addr.arpa");
  const Resolved r = Resolve("192.168.77.55");
  AwaitQueriesLogged();
  EXPECT_EQ(r.names, "Lab Instance");
  EXPECT_EQ(Record("192.168.77.55").priority, kNameDnsSdInstance);
  EXPECT_EQ(NewCounts(before, ReverseQueriesByPort("55.77.168.192.in-addr.arpa")).count(3), 1u);
}

TEST_F(NamesCascadeLab, SeveralSourcesKeepCascadeOrderAndTheBestPriority) {
  const Resolved r = Resolve("192.168.77.51");
  EXPECT_EQ(r.ret, 1);
  EXPECT_EQ(r.names, "multi-mdns | MULTINB | multi-dns.lan | multi-snmp | Multi Web");
  THostInfo info = Record("192.168.77.51");
  EXPECT_STREQ(info.name, "multi-mdns");
  EXPECT_EQ(info.priority, kNameReversePtrMulticast);

  // A second run finds the name in the cache first and lists it once.
  const Resolved again = Resolve("192.168.77.51");
  EXPECT_EQ(again.names, r.names);

  // A weaker name already stored comes first (the cache step) and is then replaced in the table.
  ResetEngineTablesForTest();
  StoreHostName(inet_addr("192.168.77.51"), "older-name", kNameHtmlTitle);
  const Resolved withCache = Resolve("192.168.77.51");
  EXPECT_EQ(withCache.names, "older-name | " + r.names);
  EXPECT_STREQ(Record("192.168.77.51").name, "multi-mdns");
}

TEST_F(NamesCascadeLab, OnlyTheFirstTitlePortCountsAndFollowsTheMdnsName) {
  const Resolved r = Resolve("192.168.77.48");
  EXPECT_EQ(r.ret, 1);
  EXPECT_EQ(r.names, "lab-combo48 | Home");
}

TEST_F(NamesCascadeLab, SilentHostGivesItsAddressAfterEveryStepsLimit) {
  // The lab's mDNS listener (.53) answers the reverse query for .59 with a record for .157: that
  // names .157, and .59 stays unnamed.
  const Resolved r = Resolve("192.168.77.59");
  EXPECT_EQ(r.ret, 0);
  EXPECT_EQ(r.names, "192.168.77.59");
  EXPECT_EQ(Record("192.168.77.59").priority, 0);
  EXPECT_STREQ(Record("192.168.77.157").name, "spoofed-for");
  EXPECT_EQ(Record("192.168.77.53").priority, 0) << "nor is the host that answered";
  // 1100 + 250 + 250 + 700 + 350 + 7 x 120 ms, plus a quick NXDOMAIN from the gateway.
  EXPECT_GE(r.ms, 3300u);
  EXPECT_LT(r.ms, static_cast<uint64_t>(EndsWithinMs(kReverseMdnsStepMs + kStepsAfterMdnsMs +
                                                     kTitlePortCount * kTitlePortWaitMs)));
  char step[128], host[64];
  EXPECT_EQ(GetProbeActivity("192.168.77.59", step, sizeof step), 0);
  EXPECT_EQ(GetLastStalledProbe(step, sizeof step, host, sizeof host), 0);
}

TEST_F(NamesCascadeLab, ReverseRecordEqualToTheAddressIsNoName) {
  const Resolved r = Resolve("192.168.77.54");
  EXPECT_EQ(r.ret, 0);
  EXPECT_EQ(r.names, "192.168.77.54");
  EXPECT_EQ(Record("192.168.77.54").priority, 0);
}

TEST_F(NamesCascadeLab, SmallOutputBufferHoldsACutTerminatedList) {
  const Resolved r = Resolve("192.168.77.51", 12);
  EXPECT_EQ(r.ret, 1);
  EXPECT_EQ(r.names, "multi-mdns ");
}

// The dead resolver's cascade of .44: the steps before the reverse lookup wait out their limits
// (TCP is refused at once), then the lookup is waited for its 15 s.
constexpr int64_t kStepsBeforeLookupMs = kReverseMdnsStepMs + 250 + 250;
constexpr int64_t kStallCascadeMs = kReverseMdnsStepMs + kStepsAfterMdnsMs + kReverseDnsWaitMs;
// When the watcher looks at the running step: inside the lookup's wait, which ends no sooner than
// kStepsBeforeLookupMs + 15 s, and late enough that the step's age tells something.
constexpr int64_t kWatchAtMs = 14000;

// Runs the cascade in a child process whose resolver is a host that drops every packet; the child
// reports "ret|names|ms|stalled step|stalled host|lookups running" on a pipe.
std::string RunWithDeadResolver(const char* ip) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string report = "setup failed";
    const char* conf = "/tmp/names-dead-resolv.conf";
    if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
      std::ofstream(conf) << "nameserver 192.168.77.59\noptions timeout:30 attempts:1\n";
      if (mount(conf, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0) {
        ProbeEngineInit();
        ResetEngineTablesForTest();
        const auto began = std::chrono::steady_clock::now();
        // Two cascades for one address share one lookup.
        Resolved second{};
        std::thread other([&] { second = Resolve(ip); });
        // Inside the wait the stall panel sees the step running for the host.
        char running[128] = "";
        int32_t runningMs = 0;
        int64_t watchedFrom = 0, watchedTo = 0;
        std::thread watcher([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(kWatchAtMs));
          watchedFrom = test::MsSince(began);
          runningMs = GetProbeActivity(ip, running, sizeof running);
          watchedTo = test::MsSince(began);
        });
        const Resolved r = Resolve(ip);
        other.join();
        watcher.join();
        char step[128], host[64];
        GetLastStalledProbe(step, sizeof step, host, sizeof host);
        std::ostringstream s;
        s << r.ret << "|" << r.names << "|" << r.ms << "|" << step << "|" << host << "|"
          << CascadeReverseLookups().Running() << "|" << second.names << "|" << running << "|"
          // The step began after the earlier steps' limits, and not much later than that.
          << (runningMs <= watchedTo - kStepsBeforeLookupMs &&
              runningMs >= watchedFrom - EndsWithinMs(kStepsBeforeLookupMs));
        report = s.str();
      }
    }
    (void)!write(fds[1], report.data(), report.size());
    _exit(0);
  }
  close(fds[1]);
  std::string report;
  char buf[512];
  pollfd p{fds[0], POLLIN, 0};
  const uint64_t end = NowMs() + static_cast<uint64_t>(EndsWithinMs(kStallCascadeMs) + kPatienceMs);
  while (NowMs() < end && poll(&p, 1, 1000) >= 0) {
    if (!(p.revents & (POLLIN | POLLHUP))) continue;
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    report.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return report;
}

TEST(NamesReverseDnsStallLab, SilentResolverIsGivenUpAtFifteenSecondsAndRecorded) {
  // .44 has nothing but its reverse record, which the dead resolver never delivers. The cascade
  // takes its other steps (about 2.6 s: TCP is refused at once) plus the 15 s wait, and the
  // lookup is left running. The watcher looks at the stall panel 14 s into the cascade.
  const std::string report = RunWithDeadResolver("192.168.77.44");
  std::vector<std::string> f;
  std::istringstream in(report);
  for (std::string field; std::getline(in, field, '|');) f.push_back(field);
  ASSERT_EQ(f.size(), 9u) << report;
  EXPECT_EQ(f[0], "0");
  EXPECT_EQ(f[1], "192.168.77.44");
  const long ms = std::atol(f[2].c_str());
  EXPECT_GE(ms, 15000 + 2000);
  EXPECT_LT(ms, EndsWithinMs(kStallCascadeMs));
  EXPECT_EQ(f[3], "Hostname: DNS inverso (max 15 s)");
  EXPECT_EQ(f[4], "192.168.77.44");
  EXPECT_EQ(f[5], "1") << "one lookup for the address, still running after both cascades";
  EXPECT_EQ(f[6], "192.168.77.44");
  EXPECT_EQ(f[7], "Hostname: DNS inverso (max 15 s)");
  EXPECT_EQ(f[8], "1") << "the step's age is the time since it began, about 1.6 s into the cascade";
}

}  // namespace
}  // namespace tarvolis
