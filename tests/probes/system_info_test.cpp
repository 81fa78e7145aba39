#include "probes/system_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tarvolis {
namespace {

TEST(SystemInfo, VersionTextFromOsRelease) {
  struct Case {
    const char* osRelease;
    const char* kernel;
    const char* expected;
  } cases[] = {
      {"PRETTY_NAME=\"X\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n",
       "6.1.0-18-amd64", "Debian GNU/Linux - 12 (bookworm) (build 6.1.0-18-amd64)"},
      // VERSION missing: VERSION_ID is used; trailing blanks and CR are trimmed.
      {"NAME=Arch  \r\nVERSION_ID=rolling\r\n", "6.7.1", "Arch - rolling (build 6.7.1)"},
      // No version at all: no " - "; no kernel: no build part and no ")".
      {"NAME='Alpine Linux'\n", "", "Alpine Linux"},
      // Nothing readable.
      {"", "", "Linux"},
      // A key that only starts like NAME does not count; escapes are undone.
      {"NAMESPACE=x\nNAME=\"A \\\"B\\\"\"\n", "k", "A \"B\" (build k)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OsVersionFrom(c.osRelease, c.kernel), c.expected) << c.osRelease;
  }
}

TEST(SystemInfo, VersionTextIsCutTo511WithoutClosingBracket) {
  std::string text = OsVersionFrom("NAME=" + std::string(600, 'n') + "\n", "6.1");
  EXPECT_EQ(text, std::string(511, 'n'));
  text = OsVersionFrom("NAME=" + std::string(500, 'n') + "\n", "6.1");
  EXPECT_EQ(text.size(), 511u);
  EXPECT_EQ(text.back(), '1');  // the ")" no longer fits
}

TEST(SystemInfo, CpuNameFromCpuinfo) {
  struct Case {
    const char* cpuinfo;
    const char* expected;
  } cases[] = {
      {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i5  \nmodel name\t: other\n",
       "Intel(R) Core(TM) i5"},
      {"processor\t: 0\nBogoMIPS\t: 38.40\nHardware\t: BCM2835\n", "BCM2835"},
      {"Processor\t: ARMv7 rev 5 (v7l)\n", "ARMv7 rev 5 (v7l)"},
      {"model name\t:   \nHardware : board\n", "board"},
      {"", ""},
      {"model name without colon\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CpuNameFrom(c.cpuinfo), c.expected) << c.cpuinfo;
}

TEST(SystemInfo, AdapterNameTakesFirstInterfaceWithTheAddress) {
  std::vector<std::pair<std::string, std::string>> list = {
      {"lo", "127.0.0.1"}, {"eth0", "10.0.0.2"}, {"br0", "10.0.0.2"}};
  EXPECT_EQ(AdapterNameIn(list, "10.0.0.2"), "eth0");
  EXPECT_EQ(AdapterNameIn(list, "10.0.0.20"), "");
  EXPECT_EQ(AdapterNameIn(list, "10.0.0."), "");
  EXPECT_EQ(AdapterNameIn(list, ""), "");
}

TEST(SystemInfo, ExportsHonourTheBuffer) {
  char small[6];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(WindowsVersionText(small, sizeof small), 1);
  EXPECT_EQ(std::strlen(small), 5u);
  EXPECT_EQ(WindowsVersionText(nullptr, 512), 0);
  EXPECT_EQ(WindowsVersionText(small, 0), 0);
  EXPECT_EQ(CpuNameText(nullptr, 512), 0);
  EXPECT_EQ(CpuNameText(small, 0), 0);

  char out[512];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(AdapterNameForIp("", out, sizeof out), 0);
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(AdapterNameForIp(nullptr, out, sizeof out), 0);
  EXPECT_EQ(AdapterNameForIp("127.0.0.1", nullptr, 512), 0);
  // Reading the interface list sends nothing; no interface holds a broadcast address.
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(AdapterNameForIp("255.255.255.255", out, sizeof out), 0);
  EXPECT_EQ(out[0], '\0');
}

TEST(SystemInfo, CopyToBufferCutsAndTerminates) {
  char out[4] = {'x', 'x', 'x', 'x'};
  CopyToBuffer("abcdef", out, 4);
  EXPECT_STREQ(out, "abc");
  CopyToBuffer("", out, 4);
  EXPECT_STREQ(out, "");
  CopyToBuffer("z", out, 1);
  EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace tarvolis
