// The block-list download (libcurl, https only, certificate and host name verified as for SMTP,
// 1 MiB at most) and the line-by-line lookup of one address.
#include "mail/blacklist.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <ctime>
#include <mutex>

#include "mail/smtp_tls.h"
#include "mail/tls_peer_name.h"
#include "model/installation_settings.h"

namespace tarvolis::mail {

std::string NormalizeMailLine(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool ListHoldsAddress(std::string_view body, std::string_view normalisedEmail) {
  size_t pos = 0;
  while (pos < body.size()) {
    size_t lf = body.find('\n', pos);
    size_t end = lf == std::string_view::npos ? body.size() : lf;
    std::string line = NormalizeMailLine(body.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line == normalisedEmail) return true;
  }
  return false;
}

uint32_t DayNumber(int64_t secondsSinceEpoch) {
  return secondsSinceEpoch < 0 ? 0 : static_cast<uint32_t>(secondsSinceEpoch / 86400);
}

namespace {

// Time limits of the download: curl bounds name lookup, connect and TLS handshake as one phase,
// given the two 10 s limits together; a transfer that moves nothing for 15 s is given up, and so
// is one that has not ended within the whole-transfer limit (a server trickling bytes).
constexpr long kConnectTimeoutMs = 20000;
constexpr long kStallSeconds = 15;
constexpr long kMaxRedirects = 10;

}  // namespace

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* d = static_cast<Download*>(user);
  long status = 0;
  curl_easy_getinfo(d->curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) {
    d->notOk = true;
    return 0;
  }
  size_t n = size * count;
  if (n > kMaxBlacklistBytes - d->body.size()) {
    d->tooLarge = true;
    return 0;
  }
  d->body.append(data, n);
  return n;
}

namespace {

// The host part of url as curl connects to it (an IPv6 address without its brackets), or the
// parser's error.
CURLUcode UrlHost(const char* url, std::string& host) {
  CURLU* parsed = curl_url();
  if (!parsed) return CURLUE_OUT_OF_MEMORY;
  char* part = nullptr;
  CURLUcode uc = curl_url_set(parsed, CURLUPART_URL, url, 0);
  if (uc == CURLUE_OK) uc = curl_url_get(parsed, CURLUPART_HOST, &part, CURLU_PUNYCODE);
  if (uc == CURLUE_OK) {
    host = part;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
      host = host.substr(1, host.size() - 2);
  }
  curl_free(part);
  curl_url_cleanup(parsed);
  return uc;
}

// Runs before every TLS connection of the download, the first and each after a redirect: adds
// the installation's CA file to the trust store curl already loaded (the system's) and makes the
// handshake check the host of the URL being fetched by the mail library's one rule. curl's own
// host check stays on beside it; alone, it takes a name from the CN of a certificate that has no
// subjectAltName.
CURLcode PrepareTls(CURL* curl, void* sslCtx, void* user) {
  auto* d = static_cast<Download*>(user);
  auto* ctx = static_cast<SSL_CTX*>(sslCtx);
  if (!d->caFile->empty()) SSL_CTX_load_verify_locations(ctx, d->caFile->c_str(), nullptr);
  char* url = nullptr;
  std::string host;
  if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url ||
      UrlHost(url, host) != CURLUE_OK || !RequirePeerName(SSL_CTX_get0_param(ctx), host))
    return CURLE_PEER_FAILED_VERIFICATION;
  return CURLE_OK;
}

// Runs the download; the message for the failure, or empty when the list was read.
std::string Fetch(Download& d, const std::string& url, long transferLimitMs) {
  std::string host;
  CURLUcode uc = UrlHost(url.c_str(), host);
  if (uc != CURLUE_OK) return "WinHttpCrackUrl fallita: " + std::to_string(uc);

  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  d.curl = curl_easy_init();
  if (!d.curl) return "WinHttpOpen fallita: " + std::to_string(CURLE_FAILED_INIT);
  CURL* c = d.curl;
  CURLcode rc = CURLE_OK;
  auto set = [&rc](CURLcode r) {
    if (rc == CURLE_OK) rc = r;
  };
  set(curl_easy_setopt(c, CURLOPT_URL, url.c_str()));
  set(curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https"));
  set(curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
  set(curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects));
  set(curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L));
  set(curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
  set(curl_easy_setopt(c, CURLOPT_USERAGENT, "Tarvolis-Blacklist/1.0"));
  set(curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs));
  set(curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L));
  set(curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds));
  set(curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, transferLimitMs));
  set(curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody));
  set(curl_easy_setopt(c, CURLOPT_WRITEDATA, &d));
  // A curl whose TLS library does not offer the hook fails here: nothing is fetched unchecked.
  set(curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, PrepareTls));
  set(curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &d));
  if (rc != CURLE_OK) return "WinHttpOpenRequest fallita: " + std::to_string(rc);

  rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (d.tooLarge) return "Blacklist troppo grande";
  if (d.notOk || (rc == CURLE_OK && status != 200))
    return "Server blacklist: HTTP " + std::to_string(status);
  if (rc == CURLE_WRITE_ERROR || rc == CURLE_RECV_ERROR || rc == CURLE_PARTIAL_FILE)
    return "Errore download blacklist";
  if (rc != CURLE_OK) return "Download blacklist fallito: " + std::to_string(rc);
  return "";
}

}  // namespace

int BlacklistCheck(const char* url, const char* email, char* message, int messageSize,
                   const std::string& caFile, long transferLimitMs) {
  std::string address = NormalizeMailLine(email ? email : "");
  std::string target = url ? url : "";
  if (target.empty() || address.empty()) {
    CopyToCallerBuffer("URL o email blacklist non validi", message, messageSize);
    return 255;
  }
  SigpipeBlock noSigpipe;  // curl asks for no signals, so it leaves SIGPIPE to us
  Download d;
  d.caFile = &caFile;
  std::string failure = Fetch(d, target, transferLimitMs);
  if (d.curl) curl_easy_cleanup(d.curl);
  if (!failure.empty()) {
    CopyToCallerBuffer(failure, message, messageSize);
    return 255;
  }
  if (ListHoldsAddress(d.body, address)) {
    CopyToCallerBuffer("Email presente nella blacklist remota", message, messageSize);
    return 1;
  }
  CopyToCallerBuffer("Controllo blacklist completato: email non presente", message, messageSize);
  return 0;
}

}  // namespace tarvolis::mail

extern "C" int email_blacklist_check_native(const char* url, const char* email, char* message,
                                            int messageSize) {
  std::string caFile = tarvolis::TextToUtf8(tarvolis::Installation().Get("CaFile"));
  return tarvolis::mail::BlacklistCheck(url, email, message, messageSize, caFile);
}

extern "C" uint32_t email_current_day_native(void) {
  return tarvolis::mail::DayNumber(static_cast<int64_t>(std::time(nullptr)));
}
