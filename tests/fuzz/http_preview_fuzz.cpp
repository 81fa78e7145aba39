// The port-80 preview reader on hostile replies: ReadHttpPreviewLines over a socket pair of
// records, so the reply arrives in pieces of a chosen size as TCP segments do, its far side closed
// after the last one. Input: 1 byte piece size (1 + 4 * value bytes), then the reply.
#include <algorithm>
#include <string_view>

#include "app/panel_tasks.h"
#include "base/text_keys.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::RequireLoopbackOnlyNamespace("http_preview_fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const size_t piece = 1 + 4 * static_cast<size_t>(in.Byte());  // at most 1021: one receive each
  std::string_view reply = in.RestView();
  if (reply.size() > 65536) return 0;

  fuzz::SocketPair pair(SOCK_SEQPACKET);
  const int room = 16 << 20;
  setsockopt(pair.peer(), SOL_SOCKET, SO_SNDBUFFORCE, &room, sizeof room);
  while (!reply.empty()) {
    const std::string_view part = reply.substr(0, piece);
    FUZZ_CHECK(pair.PeerSends(part.data(), part.size()));
    reply.remove_prefix(part.size());
  }
  pair.PeerEnds();

  const tarvolis::Text lines = tarvolis::ReadHttpPreviewLines(pair.reader(), tarvolis::Deadline(10000));
  // At most three lines joined by LF, none blank, none holding a CR, none above 2048 units (each
  // is decoded from at most 2048 bytes).
  size_t count = 0;
  tarvolis::TextView rest = lines;
  while (!lines.empty()) {
    const size_t lf = rest.find(u'\n');
    const tarvolis::TextView line = rest.substr(0, lf);
    ++count;
    FUZZ_CHECK(!tarvolis::Trim(line).empty());
    FUZZ_CHECK(line.find(u'\r') == tarvolis::TextView::npos);
    FUZZ_CHECK(line.size() <= 2048);
    if (lf == tarvolis::TextView::npos) break;
    rest.remove_prefix(lf + 1);
  }
  FUZZ_CHECK(count <= 3);
  return 0;
}
