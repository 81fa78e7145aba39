/*
 * Runs DeviceKey over pairs of address and host names and compares the whole key. A first byte
 * with bit 0x02 clear, such as A4, makes the trimmed, upper-cased address the key. DA has the bit
 * set, so "my-phone" gives HOST:MYPHONE, while "android" or no name gives an empty key.
 */
#include "model/device_keys.h"

#include <gtest/gtest.h>

namespace tarvolis {
namespace {

TEST(DeviceKey, FormsOfTheKey) {
  struct Case {
    Text mac;
    Text hostNames;
    Text key;
  } cases[] = {
      {u"", u"my-phone", u""},
      {u" a4:bb:cc:dd:ee:ff ", u"", u"A4:BB:CC:DD:EE:FF"},
      {u"a4:bb:cc:dd:ee:ff", u"ignored-name", u"A4:BB:CC:DD:EE:FF"},
      // AA has the locally administered bit set: the host names decide.
      {u" aa:bb:cc:dd:ee:ff ", u"", u""},
      {u"aa:bb:cc:dd:ee:ff", u"office-printer", u"HOST:OFFICEPRINTER"},
      {u"MDNS:192.168.1.20", u"printer", u"MDNS:192.168.1.20"},
      {u"DA:A1:19:00:00:01", u"Pixel-7 | pixel-7.local", u"HOST:PIXEL7PIXEL7LOCAL"},
      {u"da-a1-19-00-00-01", u"my-phone", u"HOST:MYPHONE"},
      {u"DA:A1:19:00:00:01", u"android", u""},
      {u"DA:A1:19:00:00:01", u"", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DeviceKey(c.mac, c.hostNames), c.key) << TextToBytes(c.mac) << " / " << TextToBytes(c.hostNames);
}

}  // namespace
}  // namespace tarvolis
