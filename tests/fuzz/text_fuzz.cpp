// The engine's text helpers fed with texts taken from packets and web pages: ExtractBetween (web
// titles, UPnP values), AppendCsvUnique, AppendInfoUnique, StoreHostName's cleaning,
// IsUsableHostName, ParseReverseNamePrefix and ParseIpv4. Input = output size (1 byte), then up to
// three texts separated by 0xff bytes.
#include <arpa/inet.h>

#include <string>

#include "probes/dns_message.h"
#include "probes/engine_core.h"
#include "probes/net_socket.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckExtract(std::string_view text, std::string_view start, std::string_view end, size_t outSize) {
  const fuzz::CText t(text), s(start), e(end);
  fuzz::OutBuffer out(outSize);
  const int found = ExtractBetween(t.c_str(), s.c_str(), e.c_str(), out.data(), out.size32());
  FUZZ_CHECK(found == 0 || found == 1);
  if (outSize == 0) return;
  FUZZ_CHECK(out.Terminated());
  if (!found) FUZZ_CHECK(out.Text().empty());
  // What it copies is a piece of the text itself.
  if (found) FUZZ_CHECK(std::string_view(t.c_str()).find(out.Text()) != std::string_view::npos);
}

// A list buffer of cap bytes holding list cut to fit (and at its first NUL).
std::unique_ptr<fuzz::OutBuffer> ListBuffer(std::string_view list, size_t cap) {
  auto buf = std::make_unique<fuzz::OutBuffer>(cap);
  const size_t n = std::min(list.size(), cap - 1);
  if (n) std::memcpy(buf->data(), list.data(), n);
  buf->data()[n] = 0;
  return buf;
}

void CheckLists(std::string_view list, std::string_view token, size_t cap) {
  if (cap == 0) return;
  const fuzz::CText t(token);
  {
    auto buf = ListBuffer(list, cap);
    const std::string old(buf->data());
    int32_t count = old.empty() ? 0 : 1;
    const int added = AppendCsvUnique(buf->data(), buf->size32(), t.c_str(), &count);
    FUZZ_CHECK(buf->Terminated());
    if (added)
      FUZZ_CHECK(count == (old.empty() ? 1 : 2) && buf->Text() == old + (old.empty() ? "" : ",") + t.c_str());
    else
      FUZZ_CHECK(buf->Text() == old);
  }
  {
    auto buf = ListBuffer(list, cap);
    const std::string old(buf->data());
    const int added = AppendInfoUnique(buf->data(), buf->size32(), t.c_str());
    FUZZ_CHECK(buf->Terminated());
    if (!added)
      FUZZ_CHECK(buf->Text() == old);
    else if (!old.empty())  // never truncated behind an entry
      FUZZ_CHECK(buf->Text() == old + " | " + t.c_str());
    else  // an empty list takes the text cut to the room
      FUZZ_CHECK(buf->Text() == std::string_view(t.c_str()).substr(0, cap - 1));
  }
}

void CheckHostName(std::string_view name, int32_t priority) {
  const fuzz::CText n(name);
  const int usable = IsUsableHostName(n.c_str());
  FUZZ_CHECK(usable == 0 || usable == 1);
  const uint32_t ip = htonl(0x0A000001u);
  StoreHostName(ip, n.c_str(), priority);
  THostInfo r;
  if (!tarvolis::CopyHostInfo(ip, &r)) return;
  FUZZ_CHECK(std::memchr(r.name, 0, sizeof r.name) != nullptr);
  FUZZ_CHECK(IsUsableHostName(r.name) == 1);
  for (const char* c = r.name; *c; ++c)
    FUZZ_CHECK(static_cast<unsigned char>(*c) >= 0x20 && static_cast<unsigned char>(*c) <= 0x7e);
}

void CheckAddressTexts(std::string_view text) {
  uint32_t ip = 0;
  if (tarvolis::ParseReverseNamePrefix(text, &ip)) {
    char reverse[32];
    tarvolis::FormatReverseName(ip, reverse);
    uint32_t back = 0;
    FUZZ_CHECK(tarvolis::ParseReverseNamePrefix(reverse, &back) && back == ip);
  }
  const fuzz::CText t(text);
  if (tarvolis::ParseIpv4(t.c_str(), &ip)) {
    char dotted[16];
    tarvolis::FormatIpv4(ip, dotted);
    uint32_t back = 0;
    FUZZ_CHECK(tarvolis::ParseIpv4(dotted, &back) && back == ip);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (tarvolis::ResetEngineTablesForTest(), true);
  (void)ready;
  fuzz::Input in(data, size);
  const uint8_t sizeByte = in.Byte();
  const size_t outSize = sizeByte == 0xff ? kHttpGetBufferSize : sizeByte;
  const std::vector<uint8_t> bytes = in.Rest();
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::vector<std::string_view> part = fuzz::Split(all, '\xff', 3);

  CheckExtract(part[0], part[1], part[2], outSize);
  CheckLists(part[0], part[1], outSize);
  CheckHostName(part[0], 1 + sizeByte);
  CheckAddressTexts(part[0]);
  return 0;
}
