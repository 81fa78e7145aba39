// A bare TLS client for checking what a lab server offers, apart from the code under test.
#pragma once

#include <netdb.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace tarvolis::test {

// True when a handshake with host:port completes with a context that setUp prepared (and
// accepted) and the connection then passes accepted.
inline bool LabHandshake(const char* host, int port, bool (*setUp)(SSL_CTX*),
                         bool (*accepted)(SSL*)) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, std::to_string(port).c_str(), &hints, &found) != 0) return false;
  int fd = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  bool ok = fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) == 0;
  freeaddrinfo(found);
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  ok = ok && ctx && setUp(ctx);
  SSL* ssl = ok ? SSL_new(ctx) : nullptr;
  ok = ssl && SSL_set_fd(ssl, fd) == 1 && SSL_connect(ssl) == 1 && accepted(ssl);
  if (ssl) SSL_free(ssl);
  if (ctx) SSL_CTX_free(ctx);
  if (fd >= 0) close(fd);
  return ok;
}

}  // namespace tarvolis::test
