/*
 * Exercises the host-name cache and the DHCP vendor cache through their files, lookups and adds.
 * Both map an upper-cased address to values joined by " | ", hold at most kCacheCapacity addresses
 * and rewrite their file when an add is accepted. The tests compare memory with the bytes on disk,
 * and often delete the file first so that its presence afterwards shows whether a write took
 * place.
 */
#include "model/host_caches.h"

#include <gtest/gtest.h>

#include <string>

#include "model/key_files.h"
#include "tests/model/key_files_fixture.h"

namespace tarvolis {
namespace {

using test::Fixture;
using test::Slurp;
using test::Spit;

// Puts the low 24 bits of n into the last three bytes: 300 is 0x12C and gives A4:BB:CC:00:01:2C.
// The first byte A4 has bit 0x02 clear, so the DHCP cache accepts these addresses too.
std::string MacBytes(int n) {
  char mac[32];
  std::snprintf(mac, sizeof mac, "A4:BB:CC:%02X:%02X:%02X", (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF);
  return mac;
}

// A cache file of `count` distinct addresses A4:BB:CC:..., each with the value "v<n>".
std::string FullFile(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += MacBytes(i) + "|v" + std::to_string(i) + "\r\n";
  return bytes;
}

class HostCacheTest : public test::StoreTest {};

TEST_F(HostCacheTest, LoadKeepsTrimmedUpperCasedEntriesAndSkipsRefusedLines) {
  Spit(Paths().HostCachePath, Fixture("host_cache.dat"));
  LoadHostCache();
  EXPECT_EQ(HostCacheCount(), 3);  // the IPv4 name, the empty name, "|..." and no-bar lines skipped
  EXPECT_EQ(LookupHostCache(u"a4:bb:cc:00:00:01"), u"Living-Room-TV");  // first copy serves
  EXPECT_EQ(LookupHostCache(u" A4:BB:CC:00:00:04 "), u"nas | nas.local");
  for (const char16_t* absent : {u"A4:BB:CC:00:00:02", u"A4:BB:CC:00:00:03", u"", u"   "})
    EXPECT_EQ(LookupHostCache(absent), u"") << TextToBytes(absent);
}

TEST_F(HostCacheTest, AddMergesRewritesEveryTimeAndRoundTrips) {
  const std::string& path = Paths().HostCachePath;
  AddHostCacheName(u"a4:bb:cc:00:00:01", u"  my-phone ");
  EXPECT_EQ(Slurp(path), "A4:BB:CC:00:00:01|my-phone\r\n");

  // With the file gone, the next Slurp can only see what the repeated add wrote.
  DeleteFile(path);
  AddHostCacheName(u"A4:BB:CC:00:00:01", u"MY-PHONE");  // the same name: one copy, file rewritten
  EXPECT_EQ(Slurp(path), "A4:BB:CC:00:00:01|my-phone\r\n");

  AddHostCacheName(u"A4:BB:CC:00:00:01", u"phone.local");
  // The bar belongs to the name. It survives the reload below because a line is split at its first
  // bar only.
  AddHostCacheName(u"A4:BB:CC:00:00:02", u"caf\u00e9|bar");
  const Text merged = LookupHostCache(u"A4:BB:CC:00:00:01");
  EXPECT_EQ(merged, u"my-phone | phone.local");

  // Emptying the caches makes the following lookups depend on the file alone.
  ResetHostCachesForTest();
  LoadHostCache();
  EXPECT_EQ(LookupHostCache(u"A4:BB:CC:00:00:01"), merged);
  EXPECT_EQ(LookupHostCache(u"A4:BB:CC:00:00:02"), u"caf\u00e9|bar");
}

TEST_F(HostCacheTest, RefusedAddsChangeAndWriteNothing) {
  AddHostCacheName(u"A4:BB:CC:00:00:01", u"192.168.1.5");
  AddHostCacheName(u"A4:BB:CC:00:00:01", u"   ");
  AddHostCacheName(u"  ", u"name");
  EXPECT_EQ(HostCacheCount(), 0);
  // A refused add does not even create an empty file.
  EXPECT_EQ(FileType(Paths().HostCachePath), kFileNone);
}

TEST_F(HostCacheTest, FullCacheLoadsOnlyCapacityDropsNewKeysAndStillMergesKnownOnes) {
  const std::string& path = Paths().HostCachePath;
  Spit(path, FullFile(kCacheCapacity + 5));
  LoadHostCache();
  EXPECT_EQ(HostCacheCount(), kCacheCapacity);
  // Entries are numbered from 0, so number kCacheCapacity is the first one that no longer fits.
  EXPECT_EQ(LookupHostCache(AsciiText(MacBytes(kCacheCapacity).c_str())), u"");

  DeleteFile(path);
  AddHostCacheName(u"11:22:33:44:55:66", u"newcomer");
  EXPECT_EQ(HostCacheCount(), kCacheCapacity);
  EXPECT_EQ(FileType(path), kFileNone);

  // Address 7 is already held, so merging needs no free slot and works in a full cache.
  AddHostCacheName(AsciiText(MacBytes(7).c_str()), u"extra");
  EXPECT_EQ(LookupHostCache(AsciiText(MacBytes(7).c_str())), u"v7 | extra");
  const std::string written = Slurp(path);
  EXPECT_NE(written.find(MacBytes(7) + "|v7 | extra\r\n"), std::string::npos);
  // The rewrite is built from memory, so the entries beyond capacity that were in the loaded file
  // are not in the new one.
  EXPECT_EQ(written.find(MacBytes(kCacheCapacity)), std::string::npos);
}

TEST_F(HostCacheTest, FailedRewriteKeepsTheOldFileAndTheNewNameInMemory) {
  const std::string& path = Paths().HostCachePath;
  AddHostCacheName(u"A4:BB:CC:00:00:01", u"first");
  const std::string before = Slurp(path);
  // The first line takes 25 bytes, so the limit is 29. Both lines together need 63, and the
  // rewrite fails part-way.
  test::WithFileSizeLimit(before.size() + 4, [] { AddHostCacheName(u"A4:BB:CC:00:00:02", u"a-long-second-name"); });
  EXPECT_EQ(Slurp(path), before);
  EXPECT_EQ(LookupHostCache(u"A4:BB:CC:00:00:02"), u"a-long-second-name");
  // No retry is needed after the failure: each rewrite stores the whole cache, so this add also
  // brings the second name to disk.
  AddHostCacheName(u"A4:BB:CC:00:00:03", u"third");  // the next rewrite stores everything
  EXPECT_EQ(Slurp(path),
            "A4:BB:CC:00:00:01|first\r\nA4:BB:CC:00:00:02|a-long-second-name\r\nA4:BB:CC:00:00:03|third\r\n");
}

class DhcpVendorCacheTest : public test::StoreTest {};

TEST_F(DhcpVendorCacheTest, LoadKeepsOnlyUsableGloballyAdministeredAddresses) {
  Spit(Paths().DhcpCachePath, Fixture("dhcp_vendor_cache.dat"));
  LoadDhcpVendorCache();
  EXPECT_EQ(DhcpCacheCount(), 2);
  EXPECT_EQ(LookupDhcpVendor(u"a4:bb:cc:00:00:01"), u"android-dhcp-13");
  EXPECT_EQ(LookupDhcpVendor(u"A4:BB:CC:00:00:08"), u"MSFT 5.0 | udhcp 1.36");
  // 02 and AB (binary 10101011) have the locally administered bit set. The next two start with
  // three zero bytes and three FF bytes, which are refused as well.
  for (const char16_t* absent : {u"02:BB:CC:00:00:02", u"AB:BB:CC:00:00:03", u"00:00:00:00:00:04",
                                 u"FF:FF:FF:00:00:05", u"A4:BB:CC:00:00:06", u"A4:BB:CC:00:00:07", u""})
    EXPECT_EQ(LookupDhcpVendor(absent), u"") << TextToBytes(absent);
}

TEST_F(DhcpVendorCacheTest, AddMergesWithoutRepeatsAndRefusesUnusableInput) {
  const std::string& path = Paths().DhcpCachePath;
  for (const char16_t* mac : {u"02:11:22:33:44:55", u"00:00:00:11:22:33", u"ff-ff-ff-11-22-33", u""})
    AddDhcpVendor(mac, u"MSFT 5.0");
  // The address is usable here, so it is the value that causes the refusal: an IPv4 address, then
  // a blank.
  AddDhcpVendor(u"A4:BB:CC:00:00:01", u"10.0.0.1");
  AddDhcpVendor(u"A4:BB:CC:00:00:01", u" ");
  EXPECT_EQ(DhcpCacheCount(), 0);
  EXPECT_EQ(FileType(path), kFileNone);

  AddDhcpVendor(u"a4:bb:cc:00:00:01", u" MSFT 5.0 ");
  // Values are compared without regard to case, and the spelling stored first stays.
  AddDhcpVendor(u"A4:BB:CC:00:00:01", u"msft 5.0");
  AddDhcpVendor(u"A4:BB:CC:00:00:01", u"dhcpcd-9.4.1");
  EXPECT_EQ(LookupDhcpVendor(u"A4:BB:CC:00:00:01"), u"MSFT 5.0 | dhcpcd-9.4.1");
  EXPECT_EQ(Slurp(path), "A4:BB:CC:00:00:01|MSFT 5.0 | dhcpcd-9.4.1\r\n");
  EXPECT_EQ(LookupDhcpVendor(u"02:BB:CC:00:00:01"), u"");

  ResetHostCachesForTest();
  LoadDhcpVendorCache();
  EXPECT_EQ(LookupDhcpVendor(u"A4:BB:CC:00:00:01"), u"MSFT 5.0 | dhcpcd-9.4.1");
}

TEST_F(DhcpVendorCacheTest, FullCacheDropsNewAddresses) {
  const std::string& path = Paths().DhcpCachePath;
  Spit(path, FullFile(kCacheCapacity));
  LoadDhcpVendorCache();
  ASSERT_EQ(DhcpCacheCount(), kCacheCapacity);
  DeleteFile(path);
  // 11 has bit 0x02 clear, so the address itself is acceptable and only the full cache keeps it
  // out.
  AddDhcpVendor(u"11:22:33:44:55:66", u"MSFT 5.0");
  EXPECT_EQ(DhcpCacheCount(), kCacheCapacity);
  EXPECT_EQ(FileType(path), kFileNone);
  // The file was deleted above, so finding it again shows that a merge into a full cache still
  // writes.
  AddDhcpVendor(AsciiText(MacBytes(0).c_str()), u"udhcp");
  EXPECT_EQ(LookupDhcpVendor(AsciiText(MacBytes(0).c_str())), u"v0 | udhcp");
  EXPECT_EQ(FileType(path), kFileRegular);
}

}  // namespace
}  // namespace tarvolis
