#include "model/device_keys.h"

#include "base/text_keys.h"

namespace tarvolis {

Text DeviceKey(TextView mac, TextView hostNames) {
  if (mac.empty()) return Text();
  if (!IsLocallyAdministeredMac(mac)) return UpperTrim(mac);
  if (!IsMeaningfulHostName(hostNames)) return Text();
  Text key = u"HOST:";
  for (char16_t c : UpperTrim(hostNames))
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) key.push_back(c);
  return key;
}

}  // namespace tarvolis
