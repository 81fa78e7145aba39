// The block-list body on hostile servers: OnBody, curl's write callback, gets the body piece by
// piece as curl hands it over, then the list is looked up with ListHoldsAddress. The curl handles
// come from one real transfer each, made at start over a local socket (no network): one answered
// 200, one 404, so OnBody reads the status of a real response.
// Input: 1 mode byte (bit 0: the 404 handle; bit 1: after the body, a piece that claims more than
// the room left (so it must be refused unread); bit 2: after the body, a piece that fills the room
// exactly, then one byte more), 1 byte piece size (1 + value), 1 byte of how the piece is counted
// (size x count), then the address, 0xFF, the body.
#include <curl/curl.h>
#include <sys/un.h>

#include <cstddef>
#include <string>
#include <thread>

#include "mail/blacklist.h"
#include "tests/fuzz/fuzz_support.h"

using tarvolis::mail::Download;
using tarvolis::mail::kMaxBlacklistBytes;

namespace {

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// A handle after one transfer answered by reply, over a local socket of this network namespace's
// abstract names (answered by a thread that lives for that one request); its response code stays
// readable.
CURL* Answered(const char* reply, long status) {
  const std::string name = "tarvolis-fuzz-list-" + std::to_string(getpid()) + "-" + std::to_string(status);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  FUZZ_CHECK(listener >= 0);
  FUZZ_CHECK(bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0);
  FUZZ_CHECK(listen(listener, 1) == 0);
  std::thread server([listener, reply] {
    const int fd = accept(listener, nullptr, nullptr);
    FUZZ_CHECK(fd >= 0);
    std::string request;
    char chunk[1024];
    ssize_t n;
    while (request.find("\r\n\r\n") == std::string::npos && (n = recv(fd, chunk, sizeof chunk, 0)) > 0)
      request.append(chunk, static_cast<size_t>(n));
    FUZZ_CHECK(send(fd, reply, std::strlen(reply), MSG_NOSIGNAL) == static_cast<ssize_t>(std::strlen(reply)));
    close(fd);
  });

  CURL* c = curl_easy_init();
  FUZZ_CHECK(c);
  curl_easy_setopt(c, CURLOPT_URL, "http://list.invalid/list.txt");
  curl_easy_setopt(c, CURLOPT_ABSTRACT_UNIX_SOCKET, name.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 5000L);
  const CURLcode rc = curl_easy_perform(c);
  server.join();
  close(listener);
  long got = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &got);
  if (got != status) {
    std::fprintf(stderr, "blacklist_body_fuzz: set-up transfer gave %d, status %ld\n", rc, got);
    std::abort();
  }
  return c;
}

CURL* ok = nullptr;
CURL* notFound = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::RequireLoopbackOnlyNamespace("blacklist_body_fuzz");
  curl_global_init(CURL_GLOBAL_DEFAULT);
  ok = Answered("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 200);
  notFound = Answered("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", 404);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t mode = in.Byte();
  const size_t piece = 1 + static_cast<size_t>(in.Byte());
  const uint8_t counting = in.Byte();
  const auto parts = fuzz::Split(in.RestView(), '\xff', 2);
  const std::string_view address = parts[0];
  const std::string_view body = parts[1];

  Download d;
  d.curl = (mode & 1) ? notFound : ok;

  // curl hands over size * count bytes; size is 1 in practice, but any split must count the same.
  size_t fed = 0;
  bool stopped = false;
  while (fed < body.size() && !stopped) {
    const std::string part(body.substr(fed, piece));
    size_t unit = 1, count = part.size();
    if ((counting & 1) && part.size() % 2 == 0) unit = 2, count = part.size() / 2;
    const size_t took = tarvolis::mail::OnBody(const_cast<char*>(part.data()), unit, count, &d);
    FUZZ_CHECK(took == 0 || took == part.size());
    stopped = took == 0;
    if (!stopped) fed += part.size();
  }
  if (mode & 1) {
    FUZZ_CHECK(d.notOk == !body.empty() && !d.tooLarge && d.body.empty());
    return 0;
  }
  FUZZ_CHECK(!d.notOk && !d.tooLarge && d.body == body);

  static std::vector<char> filler(kMaxBlacklistBytes, 'x');
  if (mode & 4) {
    // Exactly the room left is taken; a byte more is refused.
    const size_t room = kMaxBlacklistBytes - d.body.size();
    FUZZ_CHECK(tarvolis::mail::OnBody(filler.data(), 1, room, &d) == room && !d.tooLarge);
    FUZZ_CHECK(d.body.size() == kMaxBlacklistBytes);
    FUZZ_CHECK(tarvolis::mail::OnBody(filler.data(), 1, 1, &d) == 0 && d.tooLarge);
    FUZZ_CHECK(d.body.size() == kMaxBlacklistBytes);
    return 0;
  }
  if (mode & 2) {
    // A piece claiming more than the room is refused before a byte of it is read (its buffer
    // here is one byte: a read would be reported).
    const size_t claim = kMaxBlacklistBytes - d.body.size() + 1 + (counting >> 1);
    static char one = 'x';
    FUZZ_CHECK(tarvolis::mail::OnBody(&one, 1, claim, &d) == 0 && d.tooLarge);
    FUZZ_CHECK(d.body == body);
    return 0;
  }

  // The list as read: an address it holds on a line of its own is found, whatever is around it.
  const std::string wanted = tarvolis::mail::NormalizeMailLine(address);
  tarvolis::mail::ListHoldsAddress(d.body, wanted);
  if (!wanted.empty() && wanted[0] != ';' && wanted[0] != '#' && wanted.find('\n') == std::string::npos &&
      wanted.compare(0, 3, "\xEF\xBB\xBF") != 0) {
    const std::string list = d.body + "\n" + std::string(address) + "\n" + d.body;
    FUZZ_CHECK(tarvolis::mail::ListHoldsAddress(list, wanted));
  }
  return 0;
}
