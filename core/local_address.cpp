#include "core/local_address.h"

#include <cstring>

#include "probes/engine_core.h"

namespace tarvolis {

Text GetLocalIp() {
  char buffer[64] = {};
  GetRouteLocalIp(buffer);
  buffer[sizeof(buffer) - 1] = 0;
  return BytesToText(std::string_view(buffer, std::strlen(buffer)));
}

Text SubnetPrefix(TextView ip) {
  const size_t dot = ip.rfind(u'.');
  if (dot == TextView::npos) return u"192.168.1.";
  return Text(ip.substr(0, dot + 1));
}

int32_t IsUsableIp(TextView ip) {
  return (ip.empty() || ip == u"127.0.0.1" || ip == u"0.0.0.0") ? 0 : 1;
}

}  // namespace tarvolis
