// ParseProcNetArp on hostile text: every row it keeps must be one a well-formed line gives.
#include <arpa/inet.h>

#include <algorithm>
#include <string>

#include "probes/neighbours.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
// Parses the whole input as ARP table text and checks each row kept. IndexOf is the interface
// lookup handed to the parser: eth0 gives 2 and every other name 0, so a row may carry only those
// two indexes.
uint32_t IndexOf(const std::string& name) { return name == "eth0" ? 2 : 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::Input in(data, size);
  const std::vector<uint8_t> bytes = in.Rest();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::vector<tarvolis::ArpRow> rows = tarvolis::ParseProcNetArp(text, IndexOf);
  // Text without a final newline has one line more than it has newlines, hence the + 1: "a\nb"
  // allows two rows.
  FUZZ_CHECK(rows.size() <= static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  for (const tarvolis::ArpRow& row : rows) {
    FUZZ_CHECK(row.macLen >= 1 && row.macLen <= 20);
    FUZZ_CHECK(row.type == tarvolis::kArpTypeInvalid || row.type == tarvolis::kArpTypeDynamic ||
               row.type == tarvolis::kArpTypeStatic);
    FUZZ_CHECK(row.ifIndex == 0 || row.ifIndex == 2);
  }
  return 0;
}
