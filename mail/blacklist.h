// The remote block list of e-mail addresses (a plain-text list fetched over HTTPS, one address a
// line) and the day number that dates a check. No state is kept; every call may run on any thread.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <string_view>

extern "C" {

// 1 when email is on the list at url, 0 when the list was read and it is not, 255 when no answer
// could be had (bad arguments, network or HTTP failure, time-out, list above 1 MiB, a download
// not ended within kBlacklistTransferLimitMs). A one-line message is
// copied into message, cut to messageSize - 1 bytes and NUL-terminated, when message is given and
// messageSize >= 1. Only https is fetched, also after a redirect, with the certificate verified
// and naming the host in its subjectAltName (the rule of the SMTP connection, mail/tls_peer_name.h).
int email_blacklist_check_native(const char* url, const char* email, char* message,
                                 int messageSize);

// Whole days since 1970-01-01 00:00 UTC.
uint32_t email_current_day_native(void);
}

namespace tarvolis::mail {

// The whole download, redirects included, ends after this long with the time-out's failure.
inline constexpr long kBlacklistTransferLimitMs = 60000;

// The same check with the extra trusted CA file given (empty: the system store only) and the
// whole-transfer limit (tests shorten it).
int BlacklistCheck(const char* url, const char* email, char* message, int messageSize,
                   const std::string& caFile, long transferLimitMs = kBlacklistTransferLimitMs);

// A list line or an address as compared: a leading UTF-8 byte-order mark dropped, white space
// trimmed at both ends, A-Z lowered.
std::string NormalizeMailLine(std::string_view text);

// The result of looking normalisedEmail up in list body: true on the first equal line; empty lines
// and lines starting with ";" or "#" are skipped.
bool ListHoldsAddress(std::string_view body, std::string_view normalisedEmail);

// seconds since 1970-01-01 UTC as a day number (0 before then).
uint32_t DayNumber(int64_t secondsSinceEpoch);

inline constexpr size_t kMaxBlacklistBytes = 1048576;

// One download of the list, and curl's write callback that collects its body into it (user is
// the Download): nothing is kept unless the status is 200, and the body stops at
// kMaxBlacklistBytes. Returns the bytes taken; fewer than given ends the transfer.
struct Download {
  CURL* curl = nullptr;
  std::string body;
  bool tooLarge = false;
  bool notOk = false;  // the status was not 200: the body is not read
  const std::string* caFile = nullptr;
};
size_t OnBody(char* data, size_t size, size_t count, void* user);

}  // namespace tarvolis::mail
