/*
 * Checks the shared device table, the texts for worker phases, the neutral state of new records
 * and the status banner. The table and the banner are process-wide, so each test that uses them
 * first calls ResetCoreStateForTest. Occupy then fills the table the way the searches expect it:
 * texts from slot 0 upwards and DeviceCount just past the last one.
 */
#include "model/device_table.h"

#include <gtest/gtest.h>

#include <thread>

#include "model/mutexes.h"
#include "model/shared_state.h"

namespace tarvolis {
namespace {

// Replaces the count but clears no slot above it, so call it on a freshly reset table. The list
// must not exceed MaxDevices.
void Occupy(std::initializer_list<const char16_t*> ips) {
  DeviceTable& t = Devices();
  int32_t slot = 0;
  for (const char16_t* ip : ips) t.DeviceIp[slot++] = ip;
  t.DeviceCount = slot;
}

TEST(DeviceTable, StartsNeutral) {
  ResetCoreStateForTest();
  DeviceTable& t = Devices();
  EXPECT_EQ(t.DeviceCount.load(), 0);
  // The first and last slots stand for the whole table.
  for (int32_t slot : {0, MaxDevices - 1}) {
    EXPECT_TRUE(t.DeviceIp[slot].empty());
    EXPECT_EQ(t.DeviceState[slot], 0);
    EXPECT_EQ(t.DeviceTrusted[slot], 0);
  }
  EXPECT_EQ(Shared().CycleNumber.load(), 1);
  EXPECT_EQ(Shared().ScanTotal.load(), 254);
}

TEST(DeviceTable, IpSearchComparesWholeTextsExactlyAndTakesTheFirst) {
  ResetCoreStateForTest();
  Occupy({u"192.168.1.50", u"192.168.1.7", u"192.168.1.7", u"HOST"});
  struct Case {
    const char16_t* ip;
    int32_t slot;
  };
  const Case cases[] = {
      {u"192.168.1.5", kNoSlot},   // prefix of a longer address
      {u" 192.168.1.7", kNoSlot},  // leading blank
      {u"192.168.1.7", 1},         // two slots hold it: the first
      {u"host", kNoSlot},          // case-sensitive
      {u"HOST", 3},
      {u"", kNoSlot},
  };
  for (const Case& c : cases) {
    {
      // The braces release StatusMutex before IsIpInTable runs, so that call is checked without
      // its caller holding the lock.
      ScopedLock lock(Mutexes().StatusMutex);
      EXPECT_EQ(SlotOfIp(c.ip), c.slot) << TextToUtf8(c.ip);
    }
    EXPECT_EQ(IsIpInTable(c.ip), c.slot != kNoSlot ? 1 : 0) << TextToUtf8(c.ip);
  }
}

TEST(DeviceTable, SlotsBeyondDeviceCountAreNotSearched) {
  ResetCoreStateForTest();
  Occupy({u"192.168.1.2"});
  Devices().DeviceIp[1] = u"192.168.1.3";  // stale text beyond the occupied slots
  // DeviceCount is 1, so only slot 0 is searched and the exact match in slot 1 gives 0.
  EXPECT_EQ(IsIpInTable(u"192.168.1.3"), 0);
}

TEST(WorkerPhase, NamesForEveryCode) {
  // By value: the progress box and the stall panel show these texts for WorkerState.
  const struct {
    int32_t code;
    const char16_t* text;
  } cases[] = {
      {0, u""},
      {1, u"ARP persistente / presenza host"},
      {2, u"Risoluzione hostname"},
      {3, u"Rilevazione sistema operativo"},
      {4, u"Rilevazione modello dispositivo"},
      {5, u"SMB / DHCP / nome di ripiego"},
      {6, u"Rivalutazione OS con hostname"},
      {7, u"DHCP Vendor Class"},
      {8, u"Classificazione MAC random / Android"},
      {9, u"Cache mDNS + modello (host senza ARP)"},
      {10, u"Rilevazione HTTP Server banner"},
      {11, u"Scansione TCP completa + banner SSH"},
      {-1, u"fase sconosciuta"},
      {12, u"fase sconosciuta"},
      {1000, u"fase sconosciuta"},
  };
  // Codes -1 and 12 lie just outside the named range 0 to 11; both get the fallback text, whereas
  // 0 gives an empty one.
  for (const auto& c : cases) EXPECT_EQ(WorkerPhaseName(c.code), c.text) << c.code;
}

TEST(Records, NeutralConstruction) {
  const TDeviceInfo info;
  EXPECT_TRUE(info.ip.empty() && info.mac.empty() && info.vclass.empty());
  EXPECT_EQ(info.os, 0);
  const TDummyProgressivo test;
  EXPECT_EQ(test.dev, nullptr);
  EXPECT_EQ(test.fase, 0);
  const TWakeSweepTask wake;
  EXPECT_TRUE(wake.prefix.empty());
  EXPECT_EQ(wake.rounds, 0);
}

TEST(StatusBannerState, ShownUntilDueThenEmptied) {
  ResetCoreStateForTest();
  SetBanner(u"salvato", false, 1000);
  EXPECT_EQ(CurrentBanner(999).text, u"salvato");
  // The due time itself already counts as expired: 999 still shows the text, 1000 does not. This
  // call must precede ReadBanner, which takes no time and shows what is stored.
  EXPECT_TRUE(CurrentBanner(1000).text.empty());
  EXPECT_TRUE(ReadBanner().text.empty());  // emptied, not only hidden
}

TEST(StatusBannerState, WritersFromSeveralThreadsNeverMixValues) {
  ResetCoreStateForTest();
  std::thread a([] {
    for (int i = 0; i < 2000; ++i) SetBanner(u"errore", true, 1);
  });
  std::thread b([] {
    for (int i = 0; i < 2000; ++i) SetBanner(u"ok", false, 2);
  });
  for (int i = 0; i < 2000; ++i) {
    const StatusBanner s = ReadBanner();
    // Until a writer has run, the banner is still empty from the reset and matches neither triple.
    if (s.text.empty()) continue;
    // Only ("errore", true, 1) and ("ok", false, 2) are written, so any other combination is a
    // torn read or write.
    EXPECT_EQ(s.isError, s.text == u"errore");
    EXPECT_EQ(s.until, s.isError ? 1 : 2);
  }
  a.join();
  b.join();
}

}  // namespace
}  // namespace tarvolis
