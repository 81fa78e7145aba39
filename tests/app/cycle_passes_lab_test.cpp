// One neighbour pass of a scan cycle against the lab: the scanner's neighbour table gets entries
// for a few lab hosts (a TCP connect makes the kernel resolve them), then EnumNeighbours with
// OnNeighbourEntry registers them; a wake sweep does the same for its range. Hosts: web .20, ssh .21 (tools/lab/devices/20-web.sh,
// 21-ssh.sh) and nbopen .30 (30-neighbours.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cycle_passes.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "model/user_lists.h"
#include "platform/files.h"
#include "probes/neighbours.h"
#include "tests/app/cycle_passes_support.h"
#include "tests/probes/neighbours_lab_ip.h"
#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

using test::SlotOfMac;

struct LabHost {
  const char* ip;
  int port;  // a port the host answers on (open or refused both resolve it)
  const char16_t* mac;
};
constexpr LabHost kHosts[] = {
    {"192.168.77.20", 80, u"00:11:32:4A:77:20"},
    {"192.168.77.21", 22, u"B8:27:EB:5C:77:21"},
    {"192.168.77.30", 7030, u"DC:A6:32:4E:77:30"},
};

class ListsNeighbourPass : public testing::Test {
 protected:
  void SetUp() override {
    test::StartFreshCore(dir_.path(), u"192.168.77.10");
    if (HasFatalFailure()) return;
    // Open or refused, the answer comes at once; the long limit only spares a busy machine.
    for (const LabHost& h : kHosts)
      ASSERT_NE(TcpConnectState(h.ip, h.port, 10000), 0) << h.ip << " did not answer";
  }

  test::TempFolder dir_;
};

TEST_F(ListsNeighbourPass, RegistersTheLabHostsOfTheNeighbourTable) {
  EnumNeighbours(&OnNeighbourEntry);

  const DeviceTable& d = Devices();
  ScopedLock lock(Mutexes().StatusMutex);
  for (const LabHost& h : kHosts) {
    const int32_t s = SlotOfMac(h.mac);
    ASSERT_NE(s, kNoSlot) << h.ip;
    EXPECT_EQ(TextToBytes(d.DeviceIp[s]), h.ip);
    EXPECT_EQ(d.DeviceAnswered[s], 0) << h.ip;
    EXPECT_TRUE(d.DeviceState[s] == kDeviceAnswered || d.DeviceState[s] == kDeviceUnconfirmed) << h.ip;
  }
  for (int32_t s = 0; s < d.DeviceCount.load(); ++s)
    EXPECT_EQ(d.DeviceIp[s].rfind(u"192.168.77.", 0), 0u) << TextToBytes(d.DeviceIp[s]);
  EXPECT_TRUE(Shared().DevicesThisCycle.empty());
}

TEST_F(ListsNeighbourPass, DevicesMissedTwiceAreNotRevivedByThePass) {
  EnumNeighbours(&OnNeighbourEntry);
  DeviceTable& d = Devices();
  const int32_t missed = SlotOfMac(kHosts[1].mac);
  const int32_t fresh = SlotOfMac(kHosts[0].mac);
  ASSERT_NE(missed, kNoSlot);
  ASSERT_NE(fresh, kNoSlot);
  {
    ScopedLock lock(Mutexes().StatusMutex);
    d.DeviceState[missed] = d.DeviceState[fresh] = kDeviceNotSeen;
    d.DeviceMissedCycles[missed] = 2;
    d.DeviceMissedCycles[fresh] = 1;
  }
  // Both entries reachable now, so only the missed-cycle count tells them apart.
  for (const LabHost* h : {&kHosts[0], &kHosts[1]}) {
    const std::string mac = TextToBytes(h->mac);
    ASSERT_EQ(test::RunIp({"neigh", "replace", h->ip, "lladdr", mac, "dev", "eth0", "nud", "reachable"}), 0);
  }
  const int32_t before = d.DeviceCount.load();
  EnumNeighbours(&OnNeighbourEntry);

  ScopedLock lock(Mutexes().StatusMutex);
  EXPECT_EQ(d.DeviceCount.load(), before) << "no host gets a second slot";
  EXPECT_EQ(d.DeviceState[missed], kDeviceNotSeen);
  EXPECT_EQ(d.DeviceMissedCycles[missed], 2);
  EXPECT_EQ(d.DeviceState[fresh], kDeviceAnswered) << "a reachable entry revives a device missed once";
  EXPECT_EQ(d.DeviceMissedCycles[fresh], 0);
}

// The cycle's order: the wake sweep makes hosts answer, then the neighbour pass finds them.
TEST_F(ListsNeighbourPass, WakeSweepThreadFillsTheTableForThePass) {
  for (const LabHost* h : {&kHosts[0], &kHosts[1]}) {
    test::RunIp({"neigh", "del", h->ip, "dev", "eth0"});
    char mac[32] = {};
    RefreshArpCache(1);
    ASSERT_EQ(ArpCacheMac(h->ip, mac), 0) << h->ip << " still in the table";
  }
  TWakeSweepTask task;
  task.prefix = u"192.168.77.";
  task.first = 20;
  task.last = 21;
  task.rounds = 1;
  task.gapMs = 0;
  WakeSweepThread(task);
  EnumNeighbours(&OnNeighbourEntry);

  ScopedLock lock(Mutexes().StatusMutex);
  EXPECT_NE(SlotOfMac(kHosts[0].mac), kNoSlot);
  EXPECT_NE(SlotOfMac(kHosts[1].mac), kNoSlot);
}

}  // namespace
}  // namespace tarvolis
