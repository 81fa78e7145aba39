#include "model/local_address.h"

#include <cstring>

#include "model/shared_state.h"
#include "probes/engine_core.h"
#include "probes/net_socket.h"

namespace tarvolis {

Text GetLocalIp() {
  char buffer[64] = {};
  GetRouteLocalIp(buffer);
  return EngineText(buffer, sizeof buffer);
}

Text SubnetPrefix(TextView ip) {
  const size_t dot = ip.rfind(u'.');
  if (dot == TextView::npos) return u"192.168.1.";
  return Text(ip.substr(0, dot + 1));
}

int32_t IsUsableIp(TextView ip) {
  return (ip.empty() || ip == u"127.0.0.1" || ip == u"0.0.0.0") ? 0 : 1;
}

bool IsLocalSubnetHost(TextView ip, TextView localIp) {
  // Longer than a dotted quad, or not ASCII: not an address.
  if (ip.size() > 15 || localIp.size() > 15) return false;
  for (TextView t : {ip, localIp})
    for (char16_t c : t)
      if (c > 0x7f) return false;
  return IsLocalSubnetHostText(TextToBytes(ip).c_str(), TextToBytes(localIp).c_str());
}

bool IsProbedAddress(TextView ip) { return IsLocalSubnetHost(ip, ReadLocalIp()); }

}  // namespace tarvolis
