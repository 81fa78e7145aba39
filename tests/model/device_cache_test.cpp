/*
 * Tests the device cache in both its forms: entries in memory, looked up by MAC address, and a
 * text file with one line of "|"-separated fields per entry. Update carries a slot of the shared
 * device table into the cache and rewrites the file, Apply carries cached values back into a slot,
 * and Reload drops the memory so that what follows comes from the file alone. Table and cache are
 * global state, so tests reset them between cases; the helpers take the lock each operation
 * expects.
 */
#include "model/device_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "model/host_caches.h"
#include "model/key_files.h"
#include "model/mutexes.h"
#include "tests/model/key_files_fixture.h"

namespace tarvolis {
namespace {

using namespace std::string_literals;
using test::Fixture;
using test::Slurp;
using test::Spit;

constexpr const char16_t* kMac = u"A4:BB:CC:00:00:01";

// Occupies slot 0 .. n-1 with the given addresses, in order; IPs 192.168.1.<slot+10>.
void Occupy(std::initializer_list<const char16_t*> macs) {
  DeviceTable& d = Devices();
  int32_t slot = 0;
  for (const char16_t* mac : macs) {
    d.DeviceMac[slot] = mac;
    d.DeviceIp[slot] = u"192.168.1." + AsciiText(std::to_string(slot + 10).c_str());
    ++slot;
  }
  d.DeviceCount = slot;
}

void Update(int32_t slot) {
  // Both table helpers hold StatusMutex around the call, as code that works on a slot has to; the
  // concurrent test below takes the same lock itself.
  ScopedLock lock(Mutexes().StatusMutex);
  UpdateDeviceCacheEntry(slot);
}

void Apply(int32_t slot) {
  ScopedLock lock(Mutexes().StatusMutex);
  ApplyCachesToDevice(slot);
}

void Save() {
  // Saving directly works on the entries and not on the table, so this holds the cache's own mutex
  // instead.
  ScopedLock lock(Mutexes().DeviceCacheMutex);
  SaveDeviceCache();
}

void Reload() {
  ResetDeviceCacheForTest();
  LoadDeviceCache();
}

TEST(DeviceCacheField, EscapeAndUnescape) {
  // "%" has to be escaped along with "|", CR and LF, or the text "%7C" would come back as "|". It
  // is written as "%257C" and decoded in one pass to "%7C". The prefix is added even to a text
  // that starts with it, and only the first one is removed on reading.
  struct Case {
    Text text;
    Text field;
  } cases[] = {
      {u"a|b%c", u"#E#a%7Cb%25c"},
      {u"%7C", u"#E#%257C"},
      {u"", u"#E#"},
      {u"x\r\ny", u"#E#x%0D%0Ay"},
      {u"%0A%0D%25", u"#E#%250A%250D%2525"},
      {u"#E#", u"#E##E#"},
      {u"  padded  ", u"#E#  padded  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeCacheField(c.text), c.field) << TextToBytes(c.text);
    EXPECT_EQ(UnescapeField(c.field), c.text) << TextToBytes(c.field);
  }
  // A field of an older file, without the prefix, is taken as it is.
  for (const char16_t* plain : {u"a%7Cb", u"Model A / Model B", u""}) EXPECT_EQ(UnescapeField(plain), plain);
  // NUL would end the line when the file is read back: it is never written.
  EXPECT_EQ(EscapeCacheField(u"a\0b"s), u"#E#ab");
}

class DeviceCacheTest : public test::StoreTest {};

TEST_F(DeviceCacheTest, LoadSkipsShortAndUnusableLinesAndReadsOldFormats) {
  Spit(Paths().DeviceCachePath, Fixture("device_cache.dat"));
  LoadDeviceCache();
  const std::vector<DeviceCacheEntry> e = DeviceCacheEntries();
  ASSERT_EQ(e.size(), 3u);  // 9 fields, locally administered, 00:00:00 and empty lines skipped

  EXPECT_EQ(e[0].vendor, u"Acme|Corp");
  EXPECT_EQ(e[0].model, u"");
  EXPECT_EQ((std::vector<int32_t>{e[0].osScan, e[0].osAssigned, e[0].osFinal, e[0].type}),
            (std::vector<int32_t>{5, 5, 5, 12}));
  EXPECT_EQ(e[0].hostNames, u"tv | tv.local");

  // Ten fields of the older plain format: " / " lists, loose integers, no host names.
  EXPECT_EQ(e[1].mac, u"A4:BB:CC:00:00:02");
  EXPECT_EQ(e[1].vendor, u"Old Vendor");
  // UnescapeField leaves an unprefixed text as it is, so the change from " / " to the current " |
  // " separator is made while loading.
  EXPECT_EQ(e[1].model, u"Model A | Model B");
  EXPECT_EQ(e[1].httpServer, u"nginx");
  EXPECT_EQ(e[1].dhcpClass, u"MSFT 5.0");
  EXPECT_EQ((std::vector<int32_t>{e[1].osScan, e[1].osAssigned, e[1].osFinal, e[1].type}),
            (std::vector<int32_t>{3, 0, 0, 7}));
  EXPECT_EQ(e[1].probeNames, u"SSH: OpenSSH");
  EXPECT_EQ(e[1].hostNames, u"");

  EXPECT_EQ(e[2].vendor, u"Second copy");  // a repeated address is stored again

  // Written back: eleven escaped fields a line, both copies of the repeated address.
  Save();
  // Saving brings older lines to the current format: the ten-field line gets its prefixes and an
  // empty eleventh field.
  EXPECT_EQ(Slurp(Paths().DeviceCachePath),
            "A4:BB:CC:00:00:01|#E#Acme%7CCorp|#E#|#E#|#E#|5|5|5|12|#E#|#E#tv %7C tv.local\r\n"
            "A4:BB:CC:00:00:02|#E#Old Vendor|#E#Model A %7C Model B|#E#nginx|#E#MSFT 5.0|3|0|0|7|"
            "#E#SSH: OpenSSH|#E#\r\n"
            "A4:BB:CC:00:00:01|#E#Second copy|#E#|#E#|#E#|1|1|1|1|#E#|#E#other\r\n");
}

TEST_F(DeviceCacheTest, TextsRoundTripThroughTheFileWithoutSplittingALine) {
  // Every byte value a device can report (the engine's texts end at NUL), in free-text fields.
  Text everyByte;
  // Starts at 1 because NUL is dropped on writing, and ends at 255, the last character that fits
  // in one byte of the file.
  for (char16_t c = 1; c < 256; ++c) everyByte.push_back(c);
  Occupy({kMac, u"A4:BB:CC:00:00:02"});
  DeviceTable& d = Devices();
  d.DeviceVendor[0] = everyByte;
  d.DeviceHostNames[0] = u"host|one\r\nx%7C%25";
  d.DeviceModel[0] = u"M|1 | 50%0A off";
  d.DeviceHttpServer[0] = u"line\nbreak | cr\rhere";
  d.DeviceDhcpClass[0] = u"#E#not-a-prefix";
  d.DeviceProbeNames[0] = u"a|b | c%d";
  // The file stores one byte per character: U+00E9 fits and becomes the byte E9, while U+263A does
  // not and is lost as "?".
  d.DeviceVendor[1] = u"Caf\u00e9 \u263a";  // above 255: one byte per character, "?"
  Update(0);
  Update(1);

  const std::string bytes = Slurp(Paths().DeviceCachePath);
  // Two entries must give exactly two line ends. A raw LF from one of the values would raise the
  // count, and so would a NUL.
  size_t lineBreaks = 0;
  for (char c : bytes) lineBreaks += c == '\n' || c == '\0';
  EXPECT_EQ(lineBreaks, 2u);
  EXPECT_NE(bytes.find("|#E#Caf\xe9 ?|"), std::string::npos);

  // The list fields are compared with the entries held before the reload and not with the texts
  // assigned above, so this checks only the way through the file, not what Update makes of a list.
  const std::vector<DeviceCacheEntry> before = DeviceCacheEntries();
  Reload();
  const std::vector<DeviceCacheEntry> after = DeviceCacheEntries();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].vendor, everyByte);
  for (auto field : {&DeviceCacheEntry::hostNames, &DeviceCacheEntry::model, &DeviceCacheEntry::httpServer,
                     &DeviceCacheEntry::dhcpClass, &DeviceCacheEntry::probeNames})
    EXPECT_EQ(after[0].*field, before[0].*field) << TextToBytes(before[0].*field);
  EXPECT_EQ(after[1].vendor, u"Caf\u00e9 ?");
}

TEST_F(DeviceCacheTest, ApplyFillsUnknownValuesAndMergesLists) {
  Spit(Paths().DeviceCachePath,
       "A4:BB:CC:00:00:01|#E#Acme|#E#X1|#E#nginx|#E#udhcp|5|6|6|12|#E#SSH: x|#E#tv %7C 192.168.1.10\r\n"
       "A4:BB:CC:00:00:02|#E#Acme|#E#|#E#|#E#|0|0|0|0|#E#|#E#\r\n"
       "A4:BB:CC:00:00:03|#E#|#E#|#E#|#E#|0|0|0|0|#E#|#E#\r\n");
  LoadDeviceCache();
  // A second source of names: Apply also merges what the host cache knows about the address.
  AddHostCacheName(kMac, u"tv-dhcp");

  // A cached type or code that is not 0 replaces the slot's, while 0 counts as unknown. In the
  // second case scan code 3 stays and, with no assigned code, also becomes the final code.
  // Addresses match without regard to case, and so does the placeholder "Sconosciuto", which gives
  // way only to a cached vendor that is not empty.
  struct Case {
    const char16_t* mac;
    const char16_t* vendor;
    const char16_t* vendorAfter;
    int32_t osScan, osScanAfter, osFinalAfter, typeAfter;
  } cases[] = {
      {kMac, u"Sconosciuto", u"Acme", 0, 5, 6, 12},
      // Cached codes 0 leave the slot's codes; the final code is still worked out.
      {u"A4:BB:CC:00:00:02", u"", u"Acme", 3, 3, 3, 4},
      {u"a4:bb:cc:00:00:02", u"Other", u"Other", 3, 3, 3, 4},             // a known vendor stays
      {u"A4:BB:CC:00:00:03", u"SCONOSCIUTO", u"SCONOSCIUTO", 3, 3, 3, 4},  // empty cached vendor unused
  };
  for (const Case& c : cases) {
    // Clears the table between cases but must leave the device cache alone, since the file is
    // loaded only once, before the loop.
    ResetCoreStateForTest();
    SetAppPaths(dir_.path());
    Occupy({c.mac});
    DeviceTable& d = Devices();
    d.DeviceVendor[0] = c.vendor;
    d.DeviceOsScan[0] = c.osScan;
    d.DeviceType[0] = 4;
    Apply(0);
    EXPECT_EQ(d.DeviceVendor[0], c.vendorAfter) << TextToBytes(c.mac);
    EXPECT_EQ(d.DeviceOsScan[0], c.osScanAfter) << TextToBytes(c.mac);
    EXPECT_EQ(d.DeviceOsFinal[0], c.osFinalAfter) << TextToBytes(c.mac);
    EXPECT_EQ(d.DeviceType[0], c.typeAfter) << TextToBytes(c.mac);
  }
  // Lists merge into the slot's; the slot's own address is never taken as a name.
  ResetCoreStateForTest();
  SetAppPaths(dir_.path());
  Occupy({kMac});
  DeviceTable& d = Devices();
  d.DeviceModel[0] = u"X0";
  d.DeviceHostNames[0] = u"tv";
  Apply(0);
  // The slot's own value comes first and the cached one is appended.
  EXPECT_EQ(d.DeviceModel[0], u"X0 | X1");
  EXPECT_EQ(d.DeviceHttpServer[0], u"nginx");
  EXPECT_EQ(d.DeviceDhcpClass[0], u"udhcp");
  EXPECT_EQ(d.DeviceProbeNames[0], u"SSH: x");
  EXPECT_EQ(d.DeviceHostNames[0], u"tv | tv-dhcp");
  EXPECT_EQ(d.DeviceOsAssigned[0], 6);
}

TEST_F(DeviceCacheTest, ApplyLeavesLocallyAdministeredAndUnusableAddressesAlone) {
  // DA has the 02 bit set, which marks a locally administered address. Scan code 5 serves as a
  // probe: had Apply worked on the slot, the final code would be 5 as it is for the usable address
  // below, so 0 shows that it left early.
  for (const char16_t* mac : {u"DA:A1:19:00:00:01", u"00:00:00:00:00:01", u""}) {
    ResetCoreStateForTest();
    SetAppPaths(dir_.path());
    Occupy({mac});
    Devices().DeviceOsScan[0] = 5;
    Apply(0);
    EXPECT_EQ(Devices().DeviceOsFinal[0], 0) << TextToBytes(mac);
  }
  // A usable address without an entry still gets its final code.
  Occupy({kMac});
  Devices().DeviceOsScan[0] = 5;
  Apply(0);
  EXPECT_EQ(Devices().DeviceOsFinal[0], 5);
}

TEST_F(DeviceCacheTest, UpdateReplacesOnlyWithKnownValues) {
  Occupy({kMac});
  DeviceTable& d = Devices();
  d.DeviceVendor[0] = u"Acme";
  d.DeviceHostNames[0] = u"tv";
  d.DeviceModel[0] = u"X1";
  // The open-port part is not kept in the cache: the entry checked below has only the SSH and HTTP
  // parts.
  d.DeviceProbeNames[0] = u"PORTE TCP: 80, 443 | SSH: x | HTTP: y";
  d.DeviceOsScan[0] = 5;
  d.DeviceOsAssigned[0] = 6;
  d.DeviceOsFinal[0] = 6;
  d.DeviceType[0] = 12;
  Update(0);

  // Unknown values of a later update keep what the cache knows.
  d.DeviceVendor[0] = u"Sconosciuto";
  // An address is no host name, whether it is the slot's own, as here, or another one, as in the
  // third update; "tv" must survive both.
  d.DeviceHostNames[0] = d.DeviceIp[0];
  d.DeviceModel[0] = u"";
  d.DeviceProbeNames[0] = u"";
  d.DeviceOsScan[0] = d.DeviceOsAssigned[0] = d.DeviceOsFinal[0] = d.DeviceType[0] = 0;
  Update(0);
  d.DeviceVendor[0] = u"";
  d.DeviceHostNames[0] = u"10.0.0.9";
  d.DeviceHttpServer[0] = u"lighttpd";
  Update(0);

  auto e = DeviceCacheEntries();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].vendor, u"Acme");
  EXPECT_EQ(e[0].hostNames, u"tv");
  EXPECT_EQ(e[0].model, u"X1");
  EXPECT_EQ(e[0].httpServer, u"lighttpd");
  EXPECT_EQ(e[0].probeNames, u"SSH: x | HTTP: y");
  EXPECT_EQ((std::vector<int32_t>{e[0].osScan, e[0].osAssigned, e[0].osFinal, e[0].type}),
            (std::vector<int32_t>{5, 6, 6, 12}));

  // Known values replace, they are not merged.
  d.DeviceModel[0] = u"X2";
  d.DeviceHostNames[0] = u"tv2";
  Update(0);
  e = DeviceCacheEntries();
  EXPECT_EQ(e[0].model, u"X2");
  EXPECT_EQ(e[0].hostNames, u"tv2");
  EXPECT_EQ(Slurp(Paths().DeviceCachePath),
            "A4:BB:CC:00:00:01|#E#Acme|#E#X2|#E#lighttpd|#E#|5|6|6|12|#E#SSH: x %7C HTTP: y|#E#tv2\r\n");
}

TEST_F(DeviceCacheTest, UpdateIgnoresAddressesThatAreNotCachedAndSlotsOutsideTheTable) {
  // The fourth address carries a "|", which would add a field to the line. With four slots in use,
  // 4 is just past the end and -1 is before the start.
  Occupy({u"DA:A1:19:00:00:01", u"FF:FF:FF:00:00:01", u"", u"A4:BB:CC:00:00:01|X"});
  for (int32_t slot : {0, 1, 2, 3, 4, -1}) {
    // Slot -1 writes its vendor to slot 0, to keep the test itself inside the array.
    Devices().DeviceVendor[slot < 0 ? 0 : slot] = u"Acme";
    Update(slot);
  }
  EXPECT_TRUE(DeviceCacheEntries().empty());
  // Nothing was accepted, so the file must not even be created.
  EXPECT_EQ(FileType(Paths().DeviceCachePath), kFileNone);
}

TEST_F(DeviceCacheTest, RepeatedAddressUpdatesItsFirstEntryAndKeepsBothLines) {
  Spit(Paths().DeviceCachePath,
       "A4:BB:CC:00:00:01|#E#first|#E#|#E#|#E#|0|0|0|0|#E#|#E#\r\n"
       "A4:BB:CC:00:00:01|#E#second|#E#|#E#|#E#|0|0|0|0|#E#|#E#\r\n");
  LoadDeviceCache();
  Occupy({kMac});
  // Only the type is known in this slot, so the first entry keeps its vendor and gains the 9,
  // while the second line is written back unchanged. FillDeviceInfoFromCache has to pick the same
  // first entry.
  Devices().DeviceType[0] = 9;
  Update(0);
  EXPECT_EQ(Slurp(Paths().DeviceCachePath),
            "A4:BB:CC:00:00:01|#E#first|#E#|#E#|#E#|0|0|0|9|#E#|#E#\r\n"
            "A4:BB:CC:00:00:01|#E#second|#E#|#E#|#E#|0|0|0|0|#E#|#E#\r\n");
  TDeviceInfo info;
  info.mac = kMac;
  FillDeviceInfoFromCache(info);
  EXPECT_EQ(info.vendor, u"first");
}

TEST_F(DeviceCacheTest, FullCacheLoadsCapacityAndLeavesNewAddressesOut) {
  std::string bytes;
  for (int i = 0; i < kCacheCapacity + 3; ++i) {
    char mac[32];
    // The index is spread over the last two bytes, so entry 256 ends in 01:00 and each line has an
    // address of its own.
    std::snprintf(mac, sizeof mac, "A4:BB:CC:00:%02X:%02X", (i >> 8) & 0xFF, i & 0xFF);
    bytes += std::string(mac) + "|#E#v|#E#|#E#|#E#|0|0|0|0|#E#|#E#\r\n";
  }
  const std::string& path = Paths().DeviceCachePath;
  Spit(path, bytes);
  LoadDeviceCache();
  ASSERT_EQ(DeviceCacheEntries().size(), static_cast<size_t>(kCacheCapacity));

  // Marker text replaces the file, so that any rewrite shows, even one with the same entries.
  Spit(path, "untouched\r\n");
  // In the numbering above FF:FF is index 65535, which makes it new as long as that index is not
  // among the loaded ones; 00:00 is the first entry.
  Occupy({u"A4:BB:CC:00:FF:FF", u"A4:BB:CC:00:00:00"});
  Devices().DeviceVendor[0] = Devices().DeviceVendor[1] = u"Acme";
  Update(0);
  EXPECT_EQ(Slurp(path), "untouched\r\n");
  EXPECT_EQ(DeviceCacheEntries().size(), static_cast<size_t>(kCacheCapacity));
  Update(1);  // an address already present is still updated and written
  const std::string written = Slurp(path);
  EXPECT_EQ(written.rfind("A4:BB:CC:00:00:00|#E#Acme|", 0), 0u);
  // The file is written whole from memory, so it has one line for each entry held and no trace of
  // the marker.
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), kCacheCapacity);
}

TEST_F(DeviceCacheTest, FailedRewriteLeavesTheOldFileAndTheNextUpdateWritesEverything) {
  Occupy({kMac, u"A4:BB:CC:00:00:02"});
  DeviceTable& d = Devices();
  d.DeviceVendor[0] = u"Acme";
  Update(0);
  const std::string before = Slurp(Paths().DeviceCachePath);
  d.DeviceVendor[1] = Text(200, u'v');
  // The limit leaves 8 bytes beyond the present file, far too few for a line with a vendor of 200
  // characters, so the write fails on its way.
  test::WithFileSizeLimit(before.size() + 8, [] { Update(1); });
  EXPECT_EQ(Slurp(Paths().DeviceCachePath), before);
  ASSERT_EQ(DeviceCacheEntries().size(), 2u);  // memory keeps the new entry
  // The change concerns slot 0 only, yet the rewrite must also bring the entry that failed before
  // to disk.
  d.DeviceType[0] = 3;
  Update(0);
  Reload();
  const auto e = DeviceCacheEntries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].type, 3);
  EXPECT_EQ(e[1].vendor, Text(200, u'v'));
}

TEST_F(DeviceCacheTest, FillCompletesOnlyEmptyFieldsOfTheRecord) {
  Spit(Paths().DeviceCachePath,
       "A4:BB:CC:00:00:01|#E#Acme|#E#X1|#E#nginx|#E#udhcp|5|6|6|12|#E#p|#E#tv\r\n"
       "A4:BB:CC:00:00:02|#E#|#E#|#E#|#E#|0|0|0|0|#E#|#E#\r\n");
  LoadDeviceCache();

  TDeviceInfo empty;
  // Blanks around the address and lower case must not prevent the match, and the record keeps its
  // own spelling.
  empty.mac = u" a4:bb:cc:00:00:01 ";
  empty.ip = u"192.168.1.10";
  FillDeviceInfoFromCache(empty);
  EXPECT_EQ(empty.vendor, u"Acme");
  EXPECT_EQ(empty.model, u"X1");
  EXPECT_EQ(empty.httpServer, u"nginx");
  EXPECT_EQ(empty.vclass, u"udhcp");
  // The record takes the scan code 5, not the assigned or final code 6.
  EXPECT_EQ(empty.os, 5);
  EXPECT_EQ(empty.HostName, u"");  // host names, ip and mac are never touched
  EXPECT_EQ(empty.ip, u"192.168.1.10");
  EXPECT_EQ(empty.mac, u" a4:bb:cc:00:00:01 ");

  TDeviceInfo known;
  known.mac = kMac;
  known.vendor = u"Other";
  known.model = u"Y";
  known.os = 2;
  FillDeviceInfoFromCache(known);
  EXPECT_EQ(known.vendor, u"Other");
  EXPECT_EQ(known.model, u"Y");
  EXPECT_EQ(known.os, 2);

  TDeviceInfo unknownVendor;
  unknownVendor.mac = u"A4:BB:CC:00:00:02";
  unknownVendor.vendor = u"Sconosciuto";
  FillDeviceInfoFromCache(unknownVendor);
  // Apply differs here: it keeps the slot's placeholder when the cached vendor is empty.
  EXPECT_EQ(unknownVendor.vendor, u"");  // the cached vendor is taken even when empty
}

// Workers, panel threads and the main thread use the caches at once with the documented locks.
TEST_F(DeviceCacheTest, ConcurrentUseKeepsTheLockOrderAndEveryUpdate) {
  // Must stay at 10 or below: the digit appended to each MAC makes its last byte, "10" to "15"
  // here, and the check at the end reads the thread number from that last character.
  constexpr int kThreads = 6;
  std::vector<Text> macs;
  for (int i = 0; i < kThreads; ++i) macs.push_back(u"A4:BB:CC:00:00:1" + AsciiText(std::to_string(i).c_str()));
  {
    // The inner block releases the lock before the threads start. Held until the join, it would
    // leave the workers waiting for it and the main thread waiting for them.
    ScopedLock lock(Mutexes().StatusMutex);
    DeviceTable& d = Devices();
    for (int i = 0; i < kThreads; ++i) d.DeviceMac[i] = macs[i];
    d.DeviceCount = kThreads;
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &macs] {
      for (int round = 1; round <= 20; ++round) {
        // The calls before the lock below run without StatusMutex, while Apply and Update run
        // under it, so both ways into the caches overlap between threads.
        AddHostCacheName(macs[t], u"host-" + AsciiText(std::to_string(t).c_str()));
        AddDhcpVendor(macs[t], u"class-" + AsciiText(std::to_string(round % 3).c_str()));
        TDeviceInfo info;
        // Looks up the next thread's address, the last thread wrapping round to the first, so
        // entries are read while their owner updates them.
        info.mac = macs[(t + 1) % kThreads];
        FillDeviceInfoFromCache(info);
        ScopedLock lock(Mutexes().StatusMutex);
        Devices().DeviceType[t] = round;
        ApplyCachesToDevice(t);
        // Set a second time because Apply puts back the cached type: in round 2 the cache still
        // holds 1, which replaces the 2 just written, and Update would then store the old value.
        Devices().DeviceType[t] = round;
        UpdateDeviceCacheEntry(t);
      }
    });
  }
  for (auto& th : threads) th.join();

  Reload();
  const auto e = DeviceCacheEntries();
  ASSERT_EQ(e.size(), static_cast<size_t>(kThreads));
  // The order of entries depends on which thread came first, so each one is checked against its
  // own address and not by position. Type 20 is the last round's value.
  for (const DeviceCacheEntry& entry : e) {
    EXPECT_EQ(entry.type, 20);
    EXPECT_EQ(entry.hostNames, u"host-" + entry.mac.substr(entry.mac.size() - 1));
  }
  // Rounds 1, 2 and 3 give the remainders 1, 2 and 0; classes are kept in order of first arrival,
  // and later repeats add nothing.
  EXPECT_EQ(LookupDhcpVendor(macs[0]), u"class-1 | class-2 | class-0");
}

}  // namespace
}  // namespace tarvolis
