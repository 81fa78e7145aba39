// ParseMdnsReply on hostile mDNS/LLMNR responses: input = sender selector (1 byte), message.
// Every record of the host-information table it writes is checked for terminated texts, known
// priorities and usable names.
#include <arpa/inet.h>

#include "probes/engine_core.h"
#include "probes/multicast_discovery.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool KnownPriority(int32_t p) {
  switch (p) {
    case 0: case kNameMdnsTxt: case kNameMdnsSrvWithA: case kNameMdnsA:
    case kNameReversePtrMulticast: case kNameUpnpFriendly: case kNameSnmpSysName: case kNameNetbios:
    case kNameReverseDns: case kNameDnsSdInstance: case kNameSsdpKeyword: case kNameHtmlTitle:
      return true;
    default:
      return false;
  }
}

void CheckRecord(uint32_t ip) {
  THostInfo r;
  if (!tarvolis::CopyHostInfo(ip, &r)) return;
  FUZZ_CHECK(std::memchr(r.name, 0, sizeof r.name) != nullptr);
  FUZZ_CHECK(std::memchr(r.info, 0, sizeof r.info) != nullptr);
  FUZZ_CHECK(KnownPriority(r.priority));
  FUZZ_CHECK((r.priority == 0) == (r.name[0] == 0));
  if (r.priority > 0) FUZZ_CHECK(IsUsableHostName(r.name) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Replies name random addresses: start again early, so checking every record stays cheap.
  if (tarvolis::HostInfoCount() == 0 || tarvolis::HostInfoCount() > 64)
    tarvolis::ResetEngineTablesForTest();
  fuzz::Input in(data, size);
  const uint8_t who = in.Byte();
  const uint32_t sender = who == 0 ? 0 : htonl(0x0A000000u | who);
  const std::vector<uint8_t> msg = in.Rest();
  ParseMdnsReply(msg.data(), static_cast<int32_t>(msg.size()), sender);
  static uint32_t addresses[kHostInfoCapacity];
  const int32_t n = tarvolis::CopyHostInfoAddresses(addresses, kHostInfoCapacity);
  FUZZ_CHECK(n == tarvolis::HostInfoCount());
  for (int32_t i = 0; i < n; ++i) {
    FUZZ_CHECK(addresses[i] != 0);
    CheckRecord(addresses[i]);
  }
  return 0;
}
