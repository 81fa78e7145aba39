// The netlink readers on hostile datagrams: ParseNeighbourDump and ParseRouteOutputInterface over
// the same bytes. Input = sequence number (4 bytes), datagram (kept 4-byte aligned, as received).
#include <linux/neighbour.h>

#include "probes/neighbours.h"
#include "tests/fuzz/fuzz_support.h"

using tarvolis::NeighbourRow;
using tarvolis::NetlinkParse;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint32_t seq = in.U32();
  const std::vector<uint8_t> datagram = in.Rest();

  std::vector<NeighbourRow> rows;
  const NetlinkParse result = tarvolis::ParseNeighbourDump(datagram.data(), datagram.size(), seq, &rows);
  FUZZ_CHECK(result == NetlinkParse::kMore || result == NetlinkParse::kDone ||
             result == NetlinkParse::kError);
  // Each message holds at least a header and an ndmsg: no more rows than that allows.
  FUZZ_CHECK(rows.size() <= datagram.size() / 28);
  for (const NeighbourRow& row : rows) FUZZ_CHECK(row.family >= 0 && row.family <= 255);

  tarvolis::ParseRouteOutputInterface(datagram.data(), datagram.size(), seq);
  return 0;
}
