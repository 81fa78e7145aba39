// The DHCP listener's readers on hostile datagrams and texts: ParseDhcpRequest, the table step
// HandleDhcpDatagram read back through DhcpNameForMac and DhcpVendorForMac, ParseMac,
// SanitizeDhcpText and VendorMacName. Input = output size (1 byte), datagram (also taken as
// "vendor 0xff mac" texts).
#include <netinet/in.h>
#include <string>

#include "probes/dhcp_listener.h"
#include "probes/engine_core.h"
#include "probes/smb_name.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Printable, without blanks at either end: what a cleaned packet text must look like.
void CheckCleanText(std::string_view text) {
  // Also rejects bytes from 0x80 up, whether char is signed or not.
  for (char c : text) FUZZ_CHECK(c >= 0x20 && c <= 0x7e);
  if (!text.empty()) FUZZ_CHECK(text.front() != ' ' && text.back() != ' ');
}

void CheckRequest(const std::vector<uint8_t>& datagram, size_t outSize) {
  tarvolis::DhcpRequest request;
  if (tarvolis::ParseDhcpRequest(datagram.data(), datagram.size(), &request)) {
    FUZZ_CHECK(request.messageType == 1 || request.messageType == 3 || request.messageType == 8);
    // The terminators are proved first, because CheckCleanText receives these arrays as C strings
    // and would otherwise run past their ends.
    FUZZ_CHECK(std::memchr(request.hostName, 0, sizeof request.hostName));
    FUZZ_CHECK(std::memchr(request.vendorClass, 0, sizeof request.vendorClass));
    CheckCleanText(request.hostName);
    CheckCleanText(request.vendorClass);
  }

  // The name table lives on between inputs, so lookups may meet entries left by earlier datagrams
  // until this reset.
  if (DhcpPacketCount() > 4096) tarvolis::ResetDhcpNamesForTest();
  tarvolis::HandleDhcpDatagram(datagram.data(), datagram.size(), 0, htonl(0xC0A8010Au));  // 192.168.1.10
  FUZZ_CHECK(DhcpNamedCount() >= 0 && DhcpNamedCount() <= tarvolis::kDhcpNameCapacity);
  // The hardware address takes bytes 28 to 33, so 34 bytes are the least that can be read back.
  if (datagram.size() < 34) return;
  char mac[kMacTextLength + 1];
  FormatMacText(datagram.data() + 28, mac);  // chaddr
  fuzz::OutBuffer name(outSize), vendor(outSize);
  const int named = DhcpNameForMac(mac, name.data(), name.size32());
  const int hasVendor = DhcpVendorForMac(mac, vendor.data(), vendor.size32());
  // With size 0 the lookups above still ran, on a null buffer, but there is no room for a
  // terminator to check.
  if (outSize == 0) return;
  FUZZ_CHECK(name.Terminated() && vendor.Terminated());
  // A lookup that finds nothing must still write an empty string over the marker fill.
  FUZZ_CHECK(named || name.Text().empty());
  FUZZ_CHECK(hasVendor || vendor.Text().empty());
  FUZZ_CHECK(name.Text().size() <= tarvolis::kDhcpTextChars && vendor.Text().size() <= tarvolis::kDhcpTextChars);
  // Blanks at the ends are allowed here, unlike in CheckCleanText: a text cut to a small output
  // may end in one, as "AB CD" cut to three characters does.
  for (char c : name.Text()) FUZZ_CHECK(c >= 0x20 && c <= 0x7e);
  for (char c : vendor.Text()) FUZZ_CHECK(c >= 0x20 && c <= 0x7e);
}

void CheckTexts(std::string_view all, size_t outSize) {
  // Without a 0xff byte the whole input is the vendor text and the MAC text is empty.
  const std::vector<std::string_view> part = fuzz::Split(all, '\xff', 2);
  const fuzz::CText vendorText(part[0]), macText(part[1]);

  unsigned char bytes[6];
  if (ParseMac(macText.c_str(), bytes) == 1) {
    char formatted[kMacTextLength + 1];
    FormatMacText(bytes, formatted);
    unsigned char again[6];
    // Whatever spelling ParseMac accepted, its formatted form must parse back to the same six
    // bytes.
    FUZZ_CHECK(ParseMac(formatted, again) == 1 && std::memcmp(bytes, again, 6) == 0);
  }

  std::string sanitized(part[0]);
  // Measured up to the first NUL, since the input may hold several; SanitizeDhcpText edits in
  // place and must not lengthen the text.
  const size_t before = std::strlen(sanitized.c_str());
  SanitizeDhcpText(sanitized.data());
  const std::string_view clean(sanitized.c_str());
  FUZZ_CHECK(clean.size() <= before);
  CheckCleanText(clean);

  fuzz::OutBuffer out(outSize);
  const int made = VendorMacName(vendorText.c_str(), macText.c_str(), out.data(), out.size32());
  if (outSize == 0) return;
  FUZZ_CHECK(out.Terminated());
  if (!made) FUZZ_CHECK(out.Text().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const size_t outSize = in.Byte();
  const std::vector<uint8_t> datagram = in.Rest();
  // The same bytes serve both checks, and outSize runs from 0 to 255, so null and very short
  // outputs are tried too.
  CheckRequest(datagram, outSize);
  CheckTexts(std::string_view(reinterpret_cast<const char*>(datagram.data()), datagram.size()), outSize);
  return 0;
}
