// The host probe of the scan workers against a fake engine: nothing is sent.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/scan_worker.h"
#include "base/text_keys.h"
#include "identify/register_device.h"
#include "model/device_cache.h"
#include "model/host_caches.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/user_lists.h"

namespace tarvolis {
namespace {

// What one simulated host answers. An empty mac: no hardware address.
struct FakeHost {
  std::string mac{};
  std::string names{};        // ResolveHostName
  std::string cachedName{};   // GetCachedHostName; empty: none
  std::string infoText{};     // GetHostInfoText
  std::string ssh{};          // GrabSshBanner; empty: no answer
  std::string tuya{};         // ProbeTuya; empty: no answer
  int neighbourState = 2;
  int arpResult = 1;        // ArpMacString
  std::string model{};      // ProbeModelText
  std::string server{};     // ProbeHttpServerText
  std::string smbName{};    // SmbNtlmHostName; empty: no answer
  std::string dhcpName{};   // DhcpNameForMac; empty: no answer
  std::string dhcpClass{};  // DhcpVendorForMac; empty: no answer
};

// The simulated network. Hosts and port lists are set before the workers run and only read
// while they run; the call log is guarded.
struct FakeNetwork {
  std::map<std::string, FakeHost> hosts;
  std::map<int, std::string> portsByMode = {{1, "80"}, {2, "8080"}};
  int neighbourApi = 1;

  std::mutex mutex;
  std::vector<std::string> calls;        // "call ip"
  std::vector<std::pair<std::string, int>> scans;  // (ip, mode)
  std::vector<int> phases;               // worker 0's phase at each engine call

  // Back to no host, the default port lists and an empty log.
  void Reset() {
    hosts.clear();
    portsByMode = {{1, "80"}, {2, "8080"}};
    neighbourApi = 1;
    calls.clear();
    scans.clear();
    phases.clear();
  }
  const FakeHost* Host(const char* ip) const {
    const auto it = hosts.find(ip);
    return it == hosts.end() ? nullptr : &it->second;
  }
  const FakeHost* HostOfMac(const char* mac) const {
    for (const auto& [ip, host] : hosts)
      if (host.mac == mac) return &host;
    return nullptr;
  }
  void Note(const char* call, const char* ip) {
    int phase = 0;
    {
      ScopedLock lock(Mutexes().StatusMutex);
      phase = Shared().WorkerState[0];
    }
    std::lock_guard<std::mutex> hold(mutex);
    calls.push_back(std::string(call) + " " + ip);
    phases.push_back(phase);
  }
  int Count(const std::string& call) {
    std::lock_guard<std::mutex> hold(mutex);
    int n = 0;
    for (const std::string& c : calls) n += c.rfind(call + " ", 0) == 0 ? 1 : 0;
    return n;
  }
};

FakeNetwork* net = nullptr;

int Put(char* out, int32_t size, const std::string& text) {
  if (size > 0) std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
  return 1;
}

int FakeResolveMac(const char* ip, char* out, int, int) {
  net->Note("resolve", ip);
  const FakeHost* h = net->Host(ip);
  if (!h || h->mac.empty()) return 0;
  return Put(out, 18, h->mac);
}
int FakeHasApi() { return net->neighbourApi; }
int FakeNeighbourState(const char* ip) {
  const FakeHost* h = net->Host(ip);
  return h ? h->neighbourState : 0;
}
int FakeArp(const char* ip, char* out) {
  net->Note("arp", ip);
  const FakeHost* h = net->Host(ip);
  if (!h || h->arpResult != 1) return 0;
  return Put(out, 18, h->mac);
}
int FakeCachedName(const char* ip, char* out, int32_t size) {
  net->Note("cached", ip);
  const FakeHost* h = net->Host(ip);
  if (!h || h->cachedName.empty()) return 0;
  return Put(out, size, h->cachedName);
}
int FakeInfoText(const char* ip, char* out, int32_t size) {
  const FakeHost* h = net->Host(ip);
  if (!h || h->infoText.empty()) return 0;
  return Put(out, size, h->infoText);
}
int FakeHostName(const char* ip, char* out, int32_t size) {
  net->Note("names", ip);
  const FakeHost* h = net->Host(ip);
  Put(out, size, h && !h->names.empty() ? h->names : std::string(ip));
  return h && !h->names.empty() ? 1 : 0;
}
int FakeOsForIp(const char* ip, char* out, int32_t size) {
  net->Note("os", ip);
  return Put(out, size, "");
}
Text FakeModel(TextView ip) {
  const std::string address = TextToBytes(ip);
  net->Note("model", address.c_str());
  const FakeHost* h = net->Host(address.c_str());
  return h ? AsciiText(h->model.c_str()) : Text();
}
Text FakeServer(TextView ip) {
  const std::string address = TextToBytes(ip);
  net->Note("server", address.c_str());
  const FakeHost* h = net->Host(address.c_str());
  return h ? AsciiText(h->server.c_str()) : Text();
}
// A probe that finds nothing, logged under call.
int NothingFound(const char* call, const char* key, char* out, int32_t size) {
  net->Note(call, key);
  Put(out, size, "");
  return 0;
}
// A probe that answers the host's text, when it has one.
int Answer(const char* call, const char* key, const FakeHost* h, std::string FakeHost::*field,
           char* out, int32_t size) {
  if (!h || (h->*field).empty()) return NothingFound(call, key, out, size);
  net->Note(call, key);
  return Put(out, size, h->*field);
}
int FakeSmb(const char* ip, char* out, int32_t size) {
  return Answer("smb", ip, net->Host(ip), &FakeHost::smbName, out, size);
}
int FakeDhcpName(const char* mac, char* out, int32_t size) {
  return Answer("dhcpname", mac, net->HostOfMac(mac), &FakeHost::dhcpName, out, size);
}
int FakeDhcpVendor(const char* mac, char* out, int32_t size) {
  return Answer("dhcpvendor", mac, net->HostOfMac(mac), &FakeHost::dhcpClass, out, size);
}
int FakeGuessOs(const char* ip, const char*, char* out, int32_t size) {
  net->Note("guessos", ip);
  return Put(out, size, "");
}
int FakeScan(const char* ip, char* out, int32_t size, int mode) {
  net->Note("scan", ip);
  {
    std::lock_guard<std::mutex> hold(net->mutex);
    net->scans.emplace_back(ip, mode);
  }
  return Put(out, size, net->portsByMode.at(mode));
}
int FakeSsh(const char* ip, char* out, int32_t size) {
  net->Note("ssh", ip);
  const FakeHost* h = net->Host(ip);
  if (!h || h->ssh.empty()) return 0;
  return Put(out, size, h->ssh);
}
int FakeTuya(const char* ip, char* out, int32_t size) {
  net->Note("tuya", ip);
  const FakeHost* h = net->Host(ip);
  if (!h || h->tuya.empty()) return 0;
  return Put(out, size, h->tuya);
}
int FakeRefineDhcp(const char* mac, char* out, int32_t size) {
  return NothingFound("refine", mac, out, size);
}
int FakeTcpState(const char* ip, int, int) {
  net->Note("tcp", ip);
  return 1;
}

constexpr ScanWorkerEngine kFakeEngine{
    &FakeResolveMac, &FakeHasApi,  &FakeNeighbourState, &FakeArp,    &FakeCachedName,
    &FakeInfoText,   &FakeHostName, &FakeOsForIp,       &FakeModel,  &FakeServer,
    &FakeSmb,        &FakeDhcpName, &FakeDhcpVendor,    &FakeGuessOs, &FakeScan,
    &FakeSsh,        &FakeTuya,     OsRefineEngine{&FakeRefineDhcp, &FakeTcpState},
};

// The scanner's address: none of the probed hosts.
constexpr char16_t kLocalIp[] = u"192.168.1.250";

class HostProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stores outlive the device table: a device cached by one case would come back in the
    // next. Paths stay empty, so nothing is written.
    ResetCoreStateForTest();
    ResetDeviceCacheForTest();
    ResetHostCachesForTest();
    ResetUserListsForTest();
    SetOuiMapForTest(nullptr);
    network_.Reset();
    net = &network_;
    Shared().LocalIp = kLocalIp;
  }
  void TearDown() override { net = nullptr; }

  // One worker (slot 0) probes the addresses in cycle `cycle`.
  void Probe(std::vector<std::string> ips, int32_t cycle = 1) {
    Shared().LocalIp = kLocalIp;  // again after a test's own reset
    Shared().CycleNumber = cycle;
    {
      ScopedLock lock(Mutexes().QueueMutex);
      for (const std::string& ip : ips) Shared().ScanQueue.push_back(TScanTask{AsciiText(ip.c_str())});
    }
    TWorkerContext ctx;
    RunScanWorker(ctx, kFakeEngine);
  }
  // Registers a record the way the worker does, outside any probe.
  static void Register(const char* ip, const char* mac) {
    TDeviceInfo info;
    info.ip = AsciiText(ip);
    info.mac = AsciiText(mac);
    info.vendor = u"Sconosciuto";
    ScopedLock lock(Mutexes().StatusMutex);
    RegisterDevice(info, 1, -1);
  }
  static int32_t SlotOf(const char* mac) {
    ScopedLock lock(Mutexes().StatusMutex);
    DeviceTable& t = Devices();
    for (int32_t s = 0; s < t.DeviceCount; ++s)
      if (t.DeviceMac[s] == AsciiText(mac)) return s;
    return kNoSlot;
  }

  FakeNetwork network_;
};

TEST_F(HostProbe, PortScanModesAcrossCycles) {
  struct Case {
    int32_t firstCycle;
    std::vector<int> modes;  // per cycle from firstCycle on; 0 = stored list reused
  };
  const Case cases[] = {
      {7, {1, 2, 0, 1, 2}},
      {10, {1, 2, 0, 0, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstCycle);
    SetUp();
    network_.hosts["192.168.1.20"] = FakeHost{.mac = "00:11:32:4A:77:20"};
    network_.portsByMode = {{1, "80, 443"}, {2, "8080"}};
    std::vector<int> seen;
    for (size_t i = 0; i < c.modes.size(); ++i) {
      const int32_t cycle = c.firstCycle + static_cast<int32_t>(i);
      network_.scans.clear();
      Probe({"192.168.1.20"}, cycle);
      seen.push_back(network_.scans.empty() ? 0 : network_.scans.front().second);
      // 443 closes after the first scan: a port once seen open stays in the list.
      network_.portsByMode[1] = "80";
    }
    EXPECT_EQ(seen, c.modes);
    const int32_t s = SlotOf("00:11:32:4A:77:20");
    ASSERT_NE(s, kNoSlot);
    ScopedLock lock(Mutexes().StatusMutex);
    EXPECT_EQ(Devices().DevicePorts[s], u"80, 443, 8080");
    EXPECT_EQ(Devices().DeviceCount, 1);
  }
}

// What the worker hands to the registration after the SMB, DHCP and cache steps.
TEST_F(HostProbe, NamesAndClassFromSmbDhcpAndTheCaches) {
  constexpr const char* kMac = "00:11:32:4A:77:24";
  struct Case {
    const char* name;
    FakeHost host;
    const char* hostCache;  // name learnt in an earlier run; empty: none
    const char* dhcpCache;  // class learnt in an earlier run; empty: none
    const char16_t* names;  // the record's HostName
    const char16_t* vclass;
    const char16_t* model;
    const char16_t* cachedName;   // the host cache afterwards
    const char16_t* cachedClass;  // the DHCP class cache afterwards
  };
  const Case cases[] = {
      {"SMB and DHCP names are merged; the DHCP name is cached",
       {.mac = kMac, .names = "nas", .smbName = "UFFICIO-PC", .dhcpName = "anna-pc"}, "", "",
       u"nas | UFFICIO-PC | anna-pc", u"", u"", u"anna-pc", u""},
      {"no name at all: the host cache",
       {.mac = kMac}, "vecchio-nome", "", u"vecchio-nome", u"", u"", u"vecchio-nome", u""},
      {"a found name keeps the host cache out",
       {.mac = kMac, .names = "nuovo"}, "vecchio-nome", "", u"nuovo", u"", u"", u"vecchio-nome",
       u""},
      {"probed class: trimmed, cached, and the model when none was probed",
       {.mac = kMac, .dhcpClass = "  MSFT 5.0 "}, "", "", u"192.168.1.24", u"MSFT 5.0",
       u"MSFT 5.0", u"", u"MSFT 5.0"},
      {"no class answer: the class cache",
       {.mac = kMac}, "", "android-dhcp-13", u"192.168.1.24", u"android-dhcp-13",
       u"android-dhcp-13", u"", u"android-dhcp-13"},
      {"a probed model stays",
       {.mac = kMac, .model = " LabRender 2 ", .dhcpClass = "udhcp 1.36.1"}, "", "",
       u"192.168.1.24", u"udhcp 1.36.1", u"LabRender 2", u"", u"udhcp 1.36.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    network_.hosts["192.168.1.24"] = c.host;
    if (*c.hostCache) AddHostCacheName(AsciiText(kMac), AsciiText(c.hostCache));
    if (*c.dhcpCache) AddDhcpVendor(AsciiText(kMac), AsciiText(c.dhcpCache));
    Probe({"192.168.1.24"});
    TDeviceInfo info;
    {
      ScopedLock lock(Mutexes().StatusMutex);
      ASSERT_EQ(Shared().DevicesThisCycle.size(), 1u);
      info = Shared().DevicesThisCycle[0];
    }
    EXPECT_EQ(TextToUtf8(info.HostName), TextToUtf8(c.names));
    EXPECT_EQ(TextToUtf8(info.vclass), TextToUtf8(c.vclass));
    EXPECT_EQ(TextToUtf8(info.model), TextToUtf8(c.model));
    EXPECT_EQ(TextToUtf8(LookupHostCache(AsciiText(kMac))), TextToUtf8(c.cachedName));
    EXPECT_EQ(TextToUtf8(LookupDhcpVendor(AsciiText(kMac))), TextToUtf8(c.cachedClass));
  }
}

// A device stored in an earlier run: what the probes leave empty comes from the device cache.
TEST_F(HostProbe, DeviceCacheFillsWhatTheProbesLeftEmpty) {
  {
    TDeviceInfo known;
    known.ip = u"192.168.1.25";
    known.mac = u"00:11:32:4A:77:25";
    known.vendor = u"Synology Incorporated";
    known.model = u"DS920+";
    known.httpServer = u"nginx";
    known.vclass = u"udhcp 1.30.1";
    known.os = 6;
    ScopedLock lock(Mutexes().StatusMutex);
    RegisterDevice(known, 1, -1);
  }
  ResetCoreStateForTest();  // a new run: the table is empty, the device cache is not
  network_.hosts["192.168.1.25"] = FakeHost{.mac = "00:11:32:4A:77:25", .server = "lighttpd"};
  Probe({"192.168.1.25"});
  ScopedLock lock(Mutexes().StatusMutex);
  ASSERT_EQ(Shared().DevicesThisCycle.size(), 1u);
  const TDeviceInfo& info = Shared().DevicesThisCycle[0];
  EXPECT_EQ(info.vendor, u"Synology Incorporated");
  EXPECT_EQ(info.model, u"DS920+");
  EXPECT_EQ(info.httpServer, u"lighttpd") << "a probed text is kept";
  EXPECT_EQ(info.vclass, u"udhcp 1.30.1");
  EXPECT_EQ(info.os, 6);
}

TEST_F(HostProbe, SshBannerIsStoredWithItsPrefix) {
  struct Case {
    const char* banner;
    const char16_t* stored;
    bool debian;
  };
  const Case cases[] = {
      {"  SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3 \r\n",
       u"Debian Linux [SSH] SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3", true},
      {"ssh-2.0-dropbear_2022.83 debian", u"Debian Linux [SSH] ssh-2.0-dropbear_2022.83 debian", true},
      {"SSH-2.0-dropbear_2022.83", u"SSH: SSH-2.0-dropbear_2022.83", false},
      {"OpenSSH_8.9 ready", u"SSH: OpenSSH_8.9 ready", false},
      {"220 service ready", u"220 service ready", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.banner);
    SetUp();
    network_.hosts["192.168.1.21"] = FakeHost{.mac = "3C:D9:2B:6E:77:21", .ssh = c.banner};
    network_.portsByMode[1] = "22";
    Probe({"192.168.1.21"});
    const int32_t s = SlotOf("3C:D9:2B:6E:77:21");
    ASSERT_NE(s, kNoSlot);
    ScopedLock lock(Mutexes().StatusMutex);
    DeviceTable& t = Devices();
    EXPECT_EQ(t.DeviceProbeNames[s], c.stored);
    for (int32_t os : {t.DeviceOsScan[s], t.DeviceOsAssigned[s], t.DeviceOsFinal[s]})
      EXPECT_EQ(os == 19, c.debian) << os;
  }
}

TEST_F(HostProbe, BannerProbesFollowTheOpenPorts) {
  struct Case {
    const char* ports;
    int ssh;
    int tuya;
    const char16_t* probeNames;
  };
  const Case cases[] = {
      {"22, 6668", 1, 1, u"SSH: SSH-2.0-x | Tuya 3.3"},
      {"80", 0, 0, u""},
      {"Nessuna porta standard aperta", 0, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ports);
    SetUp();
    network_.hosts["192.168.1.22"] =
        FakeHost{.mac = "00:1B:63:84:77:22", .ssh = "SSH-2.0-x", .tuya = " Tuya 3.3 "};
    network_.portsByMode[1] = c.ports;
    Probe({"192.168.1.22"}, 3);
    EXPECT_EQ(network_.Count("ssh"), c.ssh);
    EXPECT_EQ(network_.Count("tuya"), c.tuya);
    const int32_t s = SlotOf("00:1B:63:84:77:22");
    ASSERT_NE(s, kNoSlot);
    ScopedLock lock(Mutexes().StatusMutex);
    EXPECT_EQ(Devices().DevicePorts[s], AsciiText(c.ports));
    EXPECT_EQ(Devices().DevicePortsCycle[s], 3);
    EXPECT_EQ(Devices().DeviceProbeNames[s], c.probeNames);
  }
}

TEST_F(HostProbe, PortsLandOnTheSlotOfTheHardwareAddressWhenTwoSlotsShareTheAddress) {
  // An old device at .40 already scanned in this cycle; the address now answers with another
  // hardware address, which is a new device and gets its own slot and its own first scan.
  Register("192.168.1.40", "00:11:32:4A:77:40");
  {
    ScopedLock lock(Mutexes().StatusMutex);
    Devices().DevicePorts[0] = u"5000";
    Devices().DevicePortsCycle[0] = 4;
    Devices().DevicePortsValid[0] = 1;
  }
  network_.hosts["192.168.1.40"] = FakeHost{.mac = "B8:27:EB:5C:77:40"};
  network_.portsByMode[1] = "22, 443";
  Probe({"192.168.1.40"}, 4);
  ASSERT_EQ(network_.scans.size(), 1u);
  EXPECT_EQ(network_.scans[0].second, 1);
  const int32_t s = SlotOf("B8:27:EB:5C:77:40");
  ASSERT_EQ(s, 1);
  ScopedLock lock(Mutexes().StatusMutex);
  DeviceTable& t = Devices();
  EXPECT_EQ(t.DeviceIp[0], t.DeviceIp[1]);
  EXPECT_EQ(t.DevicePorts[1], u"22, 443");
  EXPECT_EQ(t.DevicePortsCycle[1], 4);
  EXPECT_EQ(t.DevicePortsValid[1], 0);
  EXPECT_EQ(t.DevicePorts[0], u"5000");
}

TEST_F(HostProbe, HostWithoutHardwareAddressIsMarkedOfflineAndRegisteredOnceByName) {
  // Slot 0 holds .31 from an earlier cycle; .30 is new. Neither answers now; both have names.
  Register("192.168.1.31", "00:11:32:4A:77:31");
  network_.hosts["192.168.1.30"] = FakeHost{.cachedName = "stampante", .infoText = "Laser 2000"};
  network_.hosts["192.168.1.31"] = FakeHost{.cachedName = "nas"};
  network_.hosts["192.168.1.32"] = FakeHost{.cachedName = "192.168.1.32"};
  Probe({"192.168.1.30", "192.168.1.31", "192.168.1.32", "192.168.1.30"});

  ScopedLock lock(Mutexes().StatusMutex);
  DeviceTable& t = Devices();
  ASSERT_EQ(t.DeviceCount, 2);
  EXPECT_EQ(t.DeviceState[0], kDeviceNotSeen);
  EXPECT_EQ(t.DeviceAnswered[0], 0);
  EXPECT_EQ(t.DeviceMac[1], u"MDNS:192.168.1.30");
  EXPECT_EQ(t.DeviceVendor[1], u"(solo mDNS - MAC non disponibile)");
  EXPECT_NE(t.DeviceModel[1].find(u"Laser 2000"), Text::npos);
  ASSERT_EQ(Shared().DevicesThisCycle.size(), 1u);
  EXPECT_EQ(Shared().DevicesThisCycle[0].mac, u"MDNS:192.168.1.30");
  EXPECT_EQ(Shared().ScanDone, 4);
  EXPECT_EQ(network_.Count("names"), 0);
}

TEST_F(HostProbe, ResolvedAddressNeedsAFreshAnswerUnlessTheNeighbourIsReachable) {
  struct Case {
    int api;
    int state;
    int arp;
    int arpCalls;
    bool registered;
  };
  const Case cases[] = {
      {1, 2, 0, 0, true},   // reachable: taken as it is
      {1, 1, 1, 1, true},   // stale entry confirmed by a fresh answer
      {1, 1, 0, 1, false},  // stale entry without an answer: not found
      {0, 0, 0, 0, true},   // no neighbour API: nothing to confirm
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.api << c.state << c.arp);
    SetUp();
    network_.neighbourApi = c.api;
    network_.hosts["192.168.1.50"] =
        FakeHost{.mac = "00:11:32:4A:77:50", .neighbourState = c.state, .arpResult = c.arp};
    Probe({"192.168.1.50"});
    EXPECT_EQ(network_.Count("arp"), c.arpCalls);
    EXPECT_EQ(SlotOf("00:11:32:4A:77:50") != kNoSlot, c.registered);
  }
}

TEST_F(HostProbe, UnusableHardwareAddressIsCountedWithoutRegistration) {
  network_.hosts["192.168.1.51"] = FakeHost{.mac = "00:00:00:4A:77:51"};
  network_.hosts["192.168.1.52"] = FakeHost{.mac = "FF:FF:FF:FF:FF:FF"};
  Probe({"192.168.1.51", "192.168.1.52", "10.0.0.1"});
  ScopedLock lock(Mutexes().StatusMutex);
  EXPECT_EQ(Devices().DeviceCount, 0);
  EXPECT_EQ(Shared().ScanDone, 3);
  EXPECT_EQ(network_.Count("names"), 0);
  EXPECT_EQ(network_.Count("resolve"), 2);
}

TEST_F(HostProbe, PhasesArePublishedInOrderAndClearedAfterTheHost) {
  // A randomised address with a name: every phase has an engine call, 8 the OS refinement.
  network_.hosts["192.168.1.60"] = FakeHost{.mac = "DA:A1:19:00:77:60", .names = "telefono"};
  network_.hosts["192.168.1.61"] = FakeHost{};
  Probe({"192.168.1.60", "192.168.1.61"});
  std::vector<int> order;
  for (int p : network_.phases)
    if (order.empty() || order.back() != p) order.push_back(p);
  const std::vector<int> expected = {1, 2, 3, 4, 10, 5, 6, 8, 11, 1, 9};
  EXPECT_EQ(order, expected);
  ScopedLock lock(Mutexes().StatusMutex);
  EXPECT_EQ(Shared().WorkerState[0], 0);
  EXPECT_TRUE(Shared().WorkerIp[0].empty());
  EXPECT_EQ(Shared().WorkerSince[0], 0);
  const int32_t s = 0;
  ASSERT_EQ(Devices().DeviceCount, 1);
  EXPECT_EQ(Devices().DeviceVendor[s], u"MAC casuale di sicurezza");
}

TEST_F(HostProbe, ThirtyTwoWorkersRegisterEveryHostWithItsOwnPorts) {
  constexpr int kHosts = 60;
  // From .2 on: 192.168.1.1 would be taken for the gateway.
  for (int i = 2; i <= kHosts + 1; ++i) {
    char mac[18];
    std::snprintf(mac, sizeof mac, "00:11:32:00:00:%02X", i);
    network_.hosts["192.168.1." + std::to_string(i)] = FakeHost{.mac = mac};
  }
  {
    ScopedLock lock(Mutexes().QueueMutex);
    for (int i = 1; i <= 254; ++i)
      Shared().ScanQueue.push_back(TScanTask{AsciiText(("192.168.1." + std::to_string(i)).c_str())});
  }
  std::vector<std::thread> workers;
  for (int32_t slot = 0; slot < WorkerCount; ++slot)
    workers.emplace_back([slot] { RunScanWorker(TWorkerContext{slot}, kFakeEngine); });
  for (std::thread& w : workers) w.join();

  ScopedLock lock(Mutexes().StatusMutex);
  DeviceTable& t = Devices();
  EXPECT_EQ(Shared().ScanDone, 254);
  ASSERT_EQ(t.DeviceCount, kHosts);
  for (int32_t s = 0; s < kHosts; ++s) {
    EXPECT_EQ(t.DevicePorts[s], u"80");
    EXPECT_EQ(t.DeviceState[s], kDeviceAnswered) << TextToUtf8(t.DeviceIp[s]);
  }
  EXPECT_EQ(Shared().DevicesThisCycle.size(), static_cast<size_t>(kHosts));
  for (int32_t w = 0; w < WorkerCount; ++w) EXPECT_EQ(Shared().WorkerState[w], 0);
}

TEST(MergeOpenPorts, UnionKeepsOrderAndSkipsWhatIsNoPort) {
  struct Case {
    const char16_t* first;
    const char16_t* second;
    const char16_t* merged;
  };
  const Case cases[] = {
      {u"80, 22", u"22, 443", u"80, 22, 443"},
      {u"", u"443,80", u"443, 80"},
      {u"Nessuna porta standard aperta", u" 8080 ", u"8080"},
      {u"22", u"Nessuna porta standard aperta", u"22"},
      {u"0, -5, x, 21", u" , 21,", u"21"},
      {u"", u"", u"Nessuna porta standard aperta"},
      {u"Nessuna porta standard aperta", u"0", u"Nessuna porta standard aperta"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MergeOpenPorts(c.first, c.second), c.merged)
        << TextToUtf8(c.first) << " + " << TextToUtf8(c.second);
}

TEST(PortScanMode, TableOfTheDecision) {
  struct Case {
    bool hasSlot;
    int32_t portsCycle, portsValid, cycle, mode;
  };
  const Case cases[] = {
      {false, 0, 0, 3, 1}, {true, 0, 1, 3, 1}, {true, -1, 0, 3, 1},  // never scanned
      {true, 4, 1, 10, 1}, {true, 10, 1, 10, 0}, {true, 4, 1, 9, 0},  // full lists
      {true, 4, 0, 5, 2},  {true, 5, 0, 5, 0},                        // extra list due
  };
  for (const Case& c : cases)
    EXPECT_EQ(PortScanMode(c.hasSlot, c.portsCycle, c.portsValid, c.cycle), c.mode)
        << c.hasSlot << " " << c.portsCycle << " " << c.portsValid << " " << c.cycle;
}

}  // namespace
}  // namespace tarvolis
