// The SMTP reply reader on hostile server bytes: TakeSmtpReply takes reply after reply off the
// front of what was received, as the session loop does. Input: the bytes received.
#include <string>
#include <string_view>

#include "mail/smtp_tls.h"
#include "tests/fuzz/fuzz_support.h"

using tarvolis::mail::TakeSmtpReply;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  while (auto reply = TakeSmtpReply(rest)) {
    FUZZ_CHECK(reply->consumed > 0 && reply->consumed <= rest.size());
    const std::string_view used = rest.substr(0, reply->consumed);
    // A reply ends with a LF and is complete there, not one byte sooner.
    FUZZ_CHECK(used.back() == '\n');
    FUZZ_CHECK(!TakeSmtpReply(used.substr(0, used.size() - 1)));
    const auto again = TakeSmtpReply(used);
    FUZZ_CHECK(again && again->consumed == reply->consumed && again->text == reply->text);
    // Its text: every line, trailing CR and LF removed.
    FUZZ_CHECK(used.substr(0, reply->text.size()) == reply->text);
    for (char c : used.substr(reply->text.size())) FUZZ_CHECK(c == '\r' || c == '\n');
    FUZZ_CHECK(reply->code == 0 || (reply->code >= 0 && reply->code <= 999));
    rest.remove_prefix(reply->consumed);
  }
  return 0;
}
