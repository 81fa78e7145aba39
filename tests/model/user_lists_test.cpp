#include "model/user_lists.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/cycle_passes.h"
#include "model/device_keys.h"
#include "model/key_files.h"
#include "model/mutexes.h"
#include "model/shared_state.h"
#include "platform/files.h"
#include "tests/app/cycle_passes_support.h"
#include "tests/support/temp_folder.h"

namespace tarvolis {
namespace {

const std::string kFixtures = std::string(TARVOLIS_FIXTURES) + "/lists/";

class UserListsTest : public testing::Test {
 protected:
  void SetUp() override {
    test::StartFreshCore(dir_.path(), u"192.168.1.10");
  }
  void TearDown() override { ResetUserListsForTest(); }

  static void Write(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(RewriteFileBytes(path, bytes)) << path;
  }
  static std::string Read(const std::string& path) { return ReadFileBytes(path).value_or("<missing>"); }
  static void CopyFixture(const char* name, const std::string& to) {
    const auto bytes = ReadFileBytes(kFixtures + name);
    ASSERT_TRUE(bytes) << name;
    Write(to, *bytes);
  }

  // Occupies the next slot of the device table.
  static int32_t AddSlot(const char16_t* ip, const char16_t* mac, const char16_t* hosts = u"",
                         const char16_t* vendor = u"") {
    DeviceTable& d = Devices();
    const int32_t s = d.DeviceCount.load();
    d.DeviceIp[s] = ip;
    d.DeviceMac[s] = mac;
    d.DeviceHostNames[s] = hosts;
    d.DeviceVendor[s] = vendor;
    d.DeviceCount = s + 1;
    return s;
  }

  test::TempFolder dir_;
};

// ---- Custom names ------------------------------------------------------------------------------

TEST_F(UserListsTest, NamesLoadSkipsMalformedLinesAndCutsLongNames) {
  CopyFixture("device_names.dat", Paths().DeviceNamesPath);
  LoadDeviceNames();

  EXPECT_EQ(CustomNameFor(u"A4:BB:CC:00:00:01", u""), u"Salotto TV") << "key upper-cased, name trimmed";
  EXPECT_EQ(CustomNameFor(u"00:11:22:33:44:02", u""), u"") << "empty name skipped";
  EXPECT_EQ(CustomNameFor(u"00:11:22:33:44:03", u""), u"") << "blank name skipped";
  const Text cut = CustomNameFor(u"00:11:22:33:44:04", u"");
  EXPECT_EQ(cut.size(), 60u);
  EXPECT_EQ(cut, Text(20, u'N') + u"0123456789012345678901234567890123456789");
  EXPECT_EQ(CustomNameFor(u"00:11:22:33:44:05", u""), u"Primo") << "a repeated key serves its first entry";
  EXPECT_EQ(CustomNameFor(u"00:11:22:33:44:06", u""), u"Con CR") << "CR bytes dropped";

  // Only the six good lines are stored: rewriting shows exactly them, in order, repeat included.
  ASSERT_TRUE(SaveDeviceNames());
  EXPECT_EQ(Read(Paths().DeviceNamesPath),
            "A4:BB:CC:00:00:01|Salotto TV\r\n00:11:22:33:44:04|" + std::string(20, 'N') +
                "0123456789012345678901234567890123456789\r\n00:11:22:33:44:05|Primo\r\n"
                "00:11:22:33:44:05|Secondo\r\nHOST:PIXEL7|Telefono|di Anna\r\n00:11:22:33:44:06|Con CR\r\n");

  // Clearing the name of a key listed twice clears it for good, not back to the repeat.
  SetDeviceName(u"00:11:22:33:44:05", u"", u"");
  EXPECT_EQ(CustomNameFor(u"00:11:22:33:44:05", u""), u"");
}

TEST_F(UserListsTest, NamesLoadReplacesTheListAndMissingFileEmptiesIt) {
  SetDeviceName(u"00:11:22:33:44:55", u"", u"Vecchio");
  Write(Paths().DeviceNamesPath, "00:11:22:33:44:66|Nuovo\r\n");
  LoadDeviceNames();
  EXPECT_EQ(CustomNameFor(u"00:11:22:33:44:55", u""), u"");
  EXPECT_EQ(CustomNameFor(u"00:11:22:33:44:66", u""), u"Nuovo");
  ASSERT_TRUE(DeleteFile(Paths().DeviceNamesPath));
  LoadDeviceNames();
  EXPECT_EQ(CustomNameFor(u"00:11:22:33:44:66", u""), u"");
}

TEST_F(UserListsTest, SetNameCleansReplacesAndRemovesKeepingTheOthers) {
  SetDeviceName(u"00:11:22:33:44:01", u"", u"  Uno  ");
  SetDeviceName(u" 00:11:22:33:44:02 ", u"", u"Due|bis");
  SetDeviceName(u"00:11:22:33:44:03", u"", u"Tre");
  EXPECT_EQ(CustomNameFor(u"00:11:22:33:44:02", u""), u"Due bis") << "'|' stored as a blank";
  SetDeviceName(u"00:11:22:33:44:01", u"", u"Uno nuovo");
  EXPECT_EQ(Read(Paths().DeviceNamesPath),
            "00:11:22:33:44:01|Uno nuovo\r\n00:11:22:33:44:02|Due bis\r\n00:11:22:33:44:03|Tre\r\n");

  SetDeviceName(u"00:11:22:33:44:02", u"", u"   ");
  EXPECT_EQ(CustomNameFor(u"00:11:22:33:44:02", u""), u"");
  EXPECT_EQ(CustomNameFor(u"00:11:22:33:44:03", u""), u"Tre") << "the last entry survives a removal";
  EXPECT_EQ(Read(Paths().DeviceNamesPath), "00:11:22:33:44:01|Uno nuovo\r\n00:11:22:33:44:03|Tre\r\n");

  SetDeviceName(u"00:11:22:33:44:01", u"", Text(75, u'x'));
  EXPECT_EQ(CustomNameFor(u"00:11:22:33:44:01", u""), Text(60, u'x'));
}

TEST_F(UserListsTest, EmptyNameForAnUnnamedDeviceStillRewritesTheFile) {
  Write(Paths().DeviceNamesPath, "00:11:22:33:44:01|Uno\r\n");
  LoadDeviceNames();
  Write(Paths().DeviceNamesPath, "stale content\r\n");
  SetDeviceName(u"00:11:22:33:44:09", u"", u"");
  EXPECT_EQ(Read(Paths().DeviceNamesPath), "00:11:22:33:44:01|Uno\r\n");
}

TEST_F(UserListsTest, NamesFollowTheDeviceKey) {
  // A locally administered address is keyed by its host names; without meaningful names the
  // device has no key and nothing is stored or written.
  SetDeviceName(u"DA:A1:19:00:00:01", u"Pixel-7 | pixel-7.local", u"Telefono");
  EXPECT_EQ(CustomNameFor(u"DA:A1:19:77:77:77", u"pixel-7 | PIXEL-7.LOCAL"), u"Telefono");
  EXPECT_EQ(Read(Paths().DeviceNamesPath), "HOST:PIXEL7PIXEL7LOCAL|Telefono\r\n");
  ASSERT_TRUE(DeleteFile(Paths().DeviceNamesPath));
  SetDeviceName(u"DA:A1:19:00:00:01", u"android", u"Senza chiave");
  SetDeviceName(u"", u"qualcosa", u"Senza chiave");
  EXPECT_EQ(FileType(Paths().DeviceNamesPath), kFileNone);
  EXPECT_EQ(CustomNameFor(u"DA:A1:19:00:00:01", u"android"), u"");
}

std::string ManyKeyedLines(int count, const std::string& value) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "00:11:22:%02X:%02X:%02X", (i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF);
    bytes += std::string(key) + "|" + value + "\r\n";
  }
  return bytes;
}

TEST_F(UserListsTest, FullListsRefuseNewKeysButKeepServingOldOnes) {
  Write(Paths().DeviceNamesPath, ManyKeyedLines(kCacheCapacity + 1, "n"));
  LoadDeviceNames();
  EXPECT_EQ(CustomNameFor(u"00:11:22:00:07:FF", u""), u"n");
  EXPECT_EQ(CustomNameFor(u"00:11:22:00:08:00", u""), u"") << "the line past the capacity is not loaded";
  SetDeviceName(u"A4:AA:AA:AA:AA:AA", u"", u"Nuovo");
  EXPECT_EQ(CustomNameFor(u"A4:AA:AA:AA:AA:AA", u""), u"");
  SetDeviceName(u"00:11:22:00:00:00", u"", u"Cambiato");
  EXPECT_EQ(CustomNameFor(u"00:11:22:00:00:00", u""), u"Cambiato");
  EXPECT_EQ(ReadLines(Paths().DeviceNamesPath)->size(), static_cast<size_t>(kCacheCapacity))
      << "the names file is rewritten from the full list";

  Write(Paths().IconOverridePath, ManyKeyedLines(kCacheCapacity, "3"));
  LoadIconOverrides();
  Write(Paths().IconOverridePath, "untouched\r\n");
  SetIconOverride(u"A4:AA:AA:AA:AA:AA", u"", 4);
  EXPECT_EQ(IconOverrideFor(u"A4:AA:AA:AA:AA:AA", u""), -1);
  EXPECT_EQ(Read(Paths().IconOverridePath), "untouched\r\n") << "a refused new icon writes nothing";
  SetIconOverride(u"00:11:22:00:00:01", u"", 4);
  EXPECT_EQ(IconOverrideFor(u"00:11:22:00:00:01", u""), 4);
}

// ---- Icon overrides ----------------------------------------------------------------------------

TEST_F(UserListsTest, IconLoadKeepsOnlyCodesInsideTheIconTable) {
  CopyFixture("icon_override.dat", Paths().IconOverridePath);
  LoadIconOverrides();
  const struct {
    const char16_t* mac;
    int32_t code;
  } cases[] = {
      {u"00:11:22:33:44:01", -1},  // 0
      {u"00:11:22:33:44:02", -1},  // 100: beyond the table
      {u"00:11:22:33:44:03", -1},  // negative
      {u"00:11:22:33:44:04", 99},  // last slot, loads although it has no icon
      {u"00:11:22:33:44:05", 5},   // blanks and a plus sign
      {u"00:11:22:33:44:06", 7},   // reading stops at the first non-digit
      {u"00:11:22:33:44:07", -1},  // no digits
      {u"00:11:22:33:44:08", -1},  // no separator
      {u"A4:BB:CC:DD:EE:09", 12},  // the first of two entries for one key
      {u"00:11:22:33:44:10", -1},  // overflowing number
  };
  for (const auto& c : cases)
    EXPECT_EQ(IconOverrideFor(c.mac, u""), c.code) << TextToBytes(c.mac);
  EXPECT_EQ(IconOverrideOr(u"00:11:22:33:44:04", u"", 20), 99);
  EXPECT_EQ(IconOverrideOr(u"00:11:22:33:44:01", u"", 20), 20);
  EXPECT_EQ(IconOverrideOr(u"", u"", 20), 20);
}

TEST_F(UserListsTest, IconSetChecksTheCodeAndRemoveDropsEveryEntryOfTheKey) {
  for (int32_t bad : {0, 100, -1}) SetIconOverride(u"00:11:22:33:44:01", u"", bad);
  EXPECT_EQ(FileType(Paths().IconOverridePath), kFileNone) << "refused codes write nothing";

  Write(Paths().IconOverridePath, "00:11:22:33:44:01|3\r\n00:11:22:33:44:02|4\r\n00:11:22:33:44:01|5\r\n");
  LoadIconOverrides();
  SetIconOverride(u"00:11:22:33:44:02", u"", 40);
  EXPECT_EQ(Read(Paths().IconOverridePath), "00:11:22:33:44:01|3\r\n00:11:22:33:44:02|40\r\n00:11:22:33:44:01|5\r\n");
  RemoveIconOverride(u"00:11:22:33:44:01", u"");
  EXPECT_EQ(IconOverrideFor(u"00:11:22:33:44:01", u""), -1) << "both entries of the key removed";
  EXPECT_EQ(Read(Paths().IconOverridePath), "00:11:22:33:44:02|40\r\n");
  Write(Paths().IconOverridePath, "stale\r\n");
  RemoveIconOverride(u"00:11:22:33:44:77", u"");
  EXPECT_EQ(Read(Paths().IconOverridePath), "00:11:22:33:44:02|40\r\n") << "rewritten also when nothing was removed";
  SetIconOverride(u"DA:A1:19:00:00:01", u"Pixel-7", 9);
  EXPECT_EQ(IconOverrideFor(u"DA:00:00:00:00:02", u"PIXEL 7"), 9);
}

// ---- Trust and observation lists ---------------------------------------------------------------

TEST_F(UserListsTest, TrustListAddWritesOnlyNewKeys) {
  Write(TrustFilePath(), "  a4:bb:cc:dd:ee:01 \r\n\r\nhost:pixel7\r\n");
  TrustListAdd(u" A4:bb:CC:dd:EE:01  ");
  TrustListAdd(u"HOST:PIXEL7");
  TrustListAdd(u"");
  TrustListAdd(u"   ");
  EXPECT_EQ(Read(TrustFilePath()), "  a4:bb:cc:dd:ee:01 \r\n\r\nhost:pixel7\r\n") << "known keys write nothing";

  TrustListAdd(u"a4:bb:cc:dd:ee:02");
  EXPECT_EQ(Read(TrustFilePath()), "A4:BB:CC:DD:EE:01\r\nHOST:PIXEL7\r\nA4:BB:CC:DD:EE:02\r\n");
  ASSERT_TRUE(DeleteFile(TrustFilePath()));
  TrustListAdd(u"00:11:22:33:44:55");
  EXPECT_EQ(Read(TrustFilePath()), "00:11:22:33:44:55\r\n") << "a missing file is created";
}

TEST_F(UserListsTest, TrustMarksUseDeviceKeysAndNeverClear) {
  const int32_t plain = AddSlot(u"192.168.1.2", u"a4:bb:cc:dd:ee:01");
  const int32_t randomised = AddSlot(u"192.168.1.3", u"DA:A1:19:00:00:01", u"Pixel-7");
  const int32_t rawRandomMac = AddSlot(u"192.168.1.4", u"DA:A1:19:00:00:02", u"android");
  const int32_t untrusted = AddSlot(u"192.168.1.5", u"00:11:22:33:44:55");
  const int32_t keptMark = AddSlot(u"192.168.1.6", u"00:11:22:33:44:66");
  DeviceTable& d = Devices();
  d.DeviceTrusted[keptMark] = 1;
  Write(TrustFilePath(), "A4:BB:CC:DD:EE:01\r\nhost:pixel7\r\nDA:A1:19:00:00:02\r\n");
  {
    ScopedLock lock(Mutexes().StatusMutex);
    MarkTrustedDevices(d.DeviceMac, d.DeviceHostNames, d.DeviceTrusted, MaxDevices);
  }
  EXPECT_EQ(d.DeviceTrusted[plain], 1);
  EXPECT_EQ(d.DeviceTrusted[randomised], 1) << "HOST: key of a randomised address";
  EXPECT_EQ(d.DeviceTrusted[rawRandomMac], 0) << "a randomised address without a key is never trusted";
  EXPECT_EQ(d.DeviceTrusted[untrusted], 0);
  EXPECT_EQ(d.DeviceTrusted[keptMark], 1) << "marks are only ever set";
}

TEST_F(UserListsTest, TrustToggleKeepsTheKeysOfDevicesNotSeenYet) {
  // First run: the gateway and a phone with a randomised address are trusted in the panel.
  const int32_t gateway = AddSlot(u"192.168.1.1", u"a4:bb:cc:dd:ee:01");
  const int32_t phone = AddSlot(u"192.168.1.3", u"DA:A1:19:00:00:01", u"Pixel-7");
  Devices().DeviceTrusted[gateway] = Devices().DeviceTrusted[phone] = 1;
  ASSERT_TRUE(SaveTrustList(gateway));
  ASSERT_TRUE(SaveTrustList(phone));
  ASSERT_EQ(Read(TrustFilePath()), "A4:BB:CC:DD:EE:01\r\nHOST:PIXEL7\r\n");

  // Restart: the table is empty again and another device is toggled before those two are seen.
  test::StartFreshCore(dir_.path(), u"192.168.1.10");
  const int32_t printer = AddSlot(u"192.168.1.5", u"00:11:22:33:44:55");
  const int32_t keyless = AddSlot(u"192.168.1.4", u"DA:A1:19:00:00:02", u"android");
  DeviceTable& d = Devices();  // the restart made a new table
  d.DeviceTrusted[printer] = d.DeviceTrusted[keyless] = 1;
  ASSERT_TRUE(SaveTrustList(printer));
  EXPECT_TRUE(SaveTrustList(keyless)) << "no key: nothing to write";
  EXPECT_FALSE(SaveTrustList(-1));
  EXPECT_FALSE(SaveTrustList(MaxDevices));
  EXPECT_EQ(Read(TrustFilePath()), "A4:BB:CC:DD:EE:01\r\nHOST:PIXEL7\r\n00:11:22:33:44:55\r\n");

  // The first two come back and are trusted again; the printer is untrusted and only it goes.
  const int32_t gatewayBack = AddSlot(u"192.168.1.1", u"A4:BB:CC:DD:EE:01");
  const int32_t phoneBack = AddSlot(u"192.168.1.33", u"DA:A1:19:00:00:07", u"pixel-7");
  ApplyTrustFile();
  EXPECT_EQ(d.DeviceTrusted[gatewayBack], 1);
  EXPECT_EQ(d.DeviceTrusted[phoneBack], 1);
  d.DeviceTrusted[printer] = 0;
  ASSERT_TRUE(SaveTrustList(printer));
  d.DeviceTrusted[gatewayBack] = 0;
  ASSERT_TRUE(SaveTrustList(gatewayBack));
  EXPECT_EQ(Read(TrustFilePath()), "HOST:PIXEL7\r\n");
}

TEST_F(UserListsTest, ObservationListSetsAndClearsFlags) {
  EXPECT_EQ(IsObservedKey(u"A4:BB:CC:DD:EE:01"), 0) << "no file";
  Write(ObservationFilePath(), "a4:bb:cc:dd:ee:01\r\n\r\n 00:11:22:33:44:55 \r\na4:bb:cc:dd:ee:01\r\n");
  EXPECT_EQ(IsObservedKey(u" a4:BB:cc:dd:ee:01 "), 1);
  EXPECT_EQ(IsObservedKey(u""), 0);

  SetObservation(u"a4:bb:cc:dd:ee:01", 0);
  EXPECT_EQ(Read(ObservationFilePath()), "00:11:22:33:44:55\r\n") << "every repeat removed, the rest normalised";
  SetObservation(u"00:11:22:33:44:55", 1);
  SetObservation(u"HOST:PIXEL7", 1);
  EXPECT_EQ(Read(ObservationFilePath()), "00:11:22:33:44:55\r\nHOST:PIXEL7\r\n") << "no duplicate, new key last";

  const int32_t watched = AddSlot(u"192.168.1.3", u"DA:A1:19:00:00:01", u"Pixel-7");
  const int32_t keyless = AddSlot(u"192.168.1.4", u"DA:A1:19:00:00:02", u"android");
  DeviceTable& d = Devices();
  d.DeviceObserved[keyless] = 1;
  ScopedLock lock(Mutexes().StatusMutex);
  RefreshObservedFlag(watched);
  RefreshObservedFlag(keyless);
  RefreshObservedFlag(-1);
  RefreshObservedFlag(MaxDevices);
  EXPECT_EQ(d.DeviceObserved[watched], 1);
  EXPECT_EQ(d.DeviceObserved[keyless], 0);
  SetObservation(u"host:pixel7", 0);
  RefreshObservedFlag(watched);
  EXPECT_EQ(d.DeviceObserved[watched], 0);
}

// ---- Alert settings and validators -------------------------------------------------------------

TEST_F(UserListsTest, AlertConfigLoadsOnlyValidRecipientsAsOn) {
  const struct {
    const char* file;  // nullptr: no file
    int32_t enabled;
    const char16_t* recipient;
  } cases[] = {
      {"1\r\nab@c.d\r\n", 1, u"ab@c.d"},        // exactly three characters after "@"
      {" 1 \r\n  a@b.it  \r\n", 1, u"a@b.it"},  // both lines trimmed
      {"1\r\nab@c.\r\n", 0, u"ab@c."},          // two characters after "@"
      {"1\r\nan na@casa.it\r\n", 0, u"an na@casa.it"},
      {"0\r\na@b.it\r\n", 0, u"a@b.it"},
      {"yes\r\na@b.it\r\n", 0, u"a@b.it"},
      {"1\r\n", 0, u""},
      {"", 0, u""},
      {nullptr, 0, u""},
  };
  for (const auto& c : cases) {
    ResetUserListsForTest();
    EmailAlertEnabled() = 1;  // the file decides, or the missing recipient switches it off
    DeleteFile(Paths().EmailAlertPath);
    if (c.file) Write(Paths().EmailAlertPath, c.file);
    LoadEmailAlertConfig();
    EXPECT_EQ(EmailAlertEnabled().load(), c.enabled) << (c.file ? c.file : "no file");
    EXPECT_EQ(AlertRecipient(), c.recipient) << (c.file ? c.file : "no file");
  }
}

TEST_F(UserListsTest, AlertConfigRoundTrip) {
  SetAlertRecipient(u"allarmi@casa.it");
  EmailAlertEnabled() = 1;
  ASSERT_TRUE(SaveEmailAlertConfig());
  EXPECT_EQ(Read(Paths().EmailAlertPath), "1\r\nallarmi@casa.it\r\n");
  ResetUserListsForTest();
  LoadEmailAlertConfig();
  EXPECT_EQ(EmailAlertEnabled().load(), 1);
  EXPECT_EQ(AlertRecipient(), u"allarmi@casa.it");
  EmailAlertEnabled() = 0;
  ASSERT_TRUE(SaveEmailAlertConfig());
  EXPECT_EQ(Read(Paths().EmailAlertPath), "0\r\nallarmi@casa.it\r\n");
}

TEST(UserListsValidators, IsValidEmail) {
  const struct {
    const char16_t* text;
    int32_t valid;
  } cases[] = {
      {u"mario@casa.it", 1},  {u"  mario@casa.it  ", 1}, {u"a@.bc", 1},   {u"a@b.c", 1},
      {u"@casa.it", 0},       {u"mario", 0},             {u"a@b.", 0},    {u"a@bcd", 0},
      {u"ma rio@casa.it", 0}, {u"mario@ca|sa.it", 0},    {u"", 0},        {u"a@@b.c", 1},
      {u"ma\trio@casa.it", 0}, {u"mario@casa.it\x01x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidEmail(c.text), c.valid) << TextToBytes(c.text);
}

TEST_F(UserListsTest, Display4kFlag) {
  const struct {
    const char* file;
    int32_t flag;
  } cases[] = {
      {"4K\r\n", 1}, {"4k", 1}, {"  TRUE  \r\n", 1}, {"true\r\n", 1}, {"1\r\nrest\r\n", 1},
      {"yes\r\n", 0}, {"", 0}, {"\r\n4K\r\n", 0}, {"4 K\r\n", 0},
  };
  EXPECT_EQ(ReadDisplay4kFlag(), 0) << "no file";
  for (const auto& c : cases) {
    Write(Paths().Display4kPath, c.file);
    EXPECT_EQ(ReadDisplay4kFlag(), c.flag) << c.file;
  }
  ASSERT_TRUE(DeleteFile(Paths().Display4kPath));
  ASSERT_TRUE(CreateFolder(Paths().Display4kPath));
  EXPECT_EQ(ReadDisplay4kFlag(), 0) << "a folder of that name";
}

// ---- Device tests ------------------------------------------------------------------------------

TEST(UserListsValidators, IsNextMac) {
  const struct {
    const char16_t* a;
    const char16_t* b;
    int32_t next;
  } cases[] = {
      {u"00:11:22:33:44:FF", u"00:11:22:33:45:00", 1},
      {u"00:11:22:33:44:55", u"00:11:22:33:44:56", 1},
      {u" 00:11:22:33:44:0a ", u"00:11:22:33:44:0B", 1},
      {u"00:11:22:FF:FF:FF", u"00:11:23:00:00:00", 1},
      {u"00:11:22:33:44:55", u"00:11:22:33:44:55", 0},
      {u"00:11:22:33:44:56", u"00:11:22:33:44:55", 0},
      {u"FF:FF:FF:FF:FF:FF", u"00:00:00:00:00:00", 0},
      {u"00-11-22-33-44-55", u"00-11-22-33-44-56", 0},
      {u"00:11:22:33:44:5", u"00:11:22:33:44:06", 0},
      {u"00:11:22:33:44", u"00:11:22:33:45", 0},
      {u"", u"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNextMac(c.a, c.b), c.next) << TextToBytes(c.a) << " " << TextToBytes(c.b);
}

TEST_F(UserListsTest, SecondNasPortNeedsTheConfiguredPair) {
  const int32_t first = AddSlot(u"192.168.1.20", u"00:11:32:AA:BB:FF", u"archivio", u"Synology Inc.");
  const int32_t second = AddSlot(u"192.168.1.21", u"00:11:32:AA:BC:00", u"Archivio", u"Synology Inc.");
  const int32_t otherNet = AddSlot(u"192.168.2.22", u"00:11:32:AA:BC:01", u"archivio", u"Synology Inc.");
  const int32_t notNas = AddSlot(u"192.168.1.23", u"00:11:32:AA:BC:03", u"archivio", u"Acme");
  AddSlot(u"192.168.1.24", u"00:11:32:AA:BC:04", u"archivio", u"Synology Inc.");  // partner of notNas
  ScopedLock lock(Mutexes().StatusMutex);
  EXPECT_EQ(IsSecondNasPort(first, u"ARCHIVIO"), 1);
  EXPECT_EQ(IsSecondNasPort(second, u"archivio"), 1) << "both slots of the pair pass";
  EXPECT_EQ(IsSecondNasPort(otherNet, u"archivio"), 0) << "its neighbour address lies in another /24";
  EXPECT_EQ(IsSecondNasPort(notNas, u"archivio"), 0);
  EXPECT_EQ(IsSecondNasPort(first, u"altro"), 0);
  EXPECT_EQ(IsSecondNasPort(first, u""), 0) << "no configured NAS";
  EXPECT_EQ(IsSecondNasPort(-1, u"archivio"), 0);
  EXPECT_EQ(IsSecondNasPort(Devices().DeviceCount.load(), u"archivio"), 0);
}

TEST_F(UserListsTest, SecondNasPortWithoutNamesNeedsAConfiguredName) {
  const int32_t first = AddSlot(u"192.168.1.20", u"00:11:32:AA:BB:FF", u"", u"Synology Inc.");
  AddSlot(u"192.168.1.21", u"00:11:32:AA:BC:00", u"", u"Synology Inc.");
  ScopedLock lock(Mutexes().StatusMutex);
  EXPECT_EQ(IsSecondNasPort(first, u""), 0);
  EXPECT_EQ(IsSecondNasPort(first, u"  "), 0);
}

TEST_F(UserListsTest, MarkedIpMatchesWholeAddresses) {
  ScopedLock lock(Mutexes().StatusMutex);
  Shared().StalledIps = u"|192.168.1.50||192.168.1.7|";
  EXPECT_EQ(IsMarkedIp(u"192.168.1.50"), 1);
  EXPECT_EQ(IsMarkedIp(u"192.168.1.7"), 1);
  EXPECT_EQ(IsMarkedIp(u"192.168.1.5"), 0);
  EXPECT_EQ(IsMarkedIp(u""), 0);
}

TEST(UserListsValidators, FallbackHostNameWithoutInputs) {
  EXPECT_EQ(FallbackHostName(u"", u"00:11:22:33:44:55"), u"no host");
  EXPECT_EQ(FallbackHostName(u"Synology Inc.", u""), u"no host");
}

// The main screen reads names and the recipient while the dialogs write them.
TEST_F(UserListsTest, ConcurrentReadersAndWriters) {
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      const Text name = CustomNameFor(u"00:11:22:33:44:55", u"");
      EXPECT_TRUE(name.empty() || name == u"Uno" || name == u"Due");
      const Text recipient = AlertRecipient();
      EXPECT_TRUE(recipient.empty() || recipient == u"a@b.it" || recipient == u"c@d.it");
      IconOverrideFor(u"00:11:22:33:44:55", u"");
    }
  });
  for (int i = 0; i < 50; ++i) {
    SetDeviceName(u"00:11:22:33:44:55", u"", i % 2 ? u"Uno" : u"Due");
    SetAlertRecipient(i % 2 ? u"a@b.it" : u"c@d.it");
    SetIconOverride(u"00:11:22:33:44:55", u"", 1 + i % 9);
  }
  stop = true;
  reader.join();
  EXPECT_EQ(CustomNameFor(u"00:11:22:33:44:55", u""), u"Uno");
}

}  // namespace
}  // namespace tarvolis
