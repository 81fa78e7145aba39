// ParseEchoReply on hostile datagrams: input = mode (1 byte: bit 0 set when the datagram starts
// with the IPv4 header, as on raw sockets), datagram.
#include "probes/icmp.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const bool withIpHeader = in.Byte() & 1;
  const std::vector<uint8_t> datagram = in.Rest();
  tarvolis::ParsedEchoReply reply;
  if (!tarvolis::ParseEchoReply(datagram.data(), datagram.size(), withIpHeader, &reply)) return 0;
  FUZZ_CHECK(datagram.size() >= (withIpHeader ? 28u : 8u));
  if (withIpHeader) {
    FUZZ_CHECK(reply.ttl >= 0 && reply.ttl <= 255);
  } else {
    FUZZ_CHECK(reply.ttl == -1 && reply.from == 0);
  }
  return 0;
}
