// Helpers shared by the libFuzzer harnesses: a hard check that aborts (so libFuzzer keeps the
// input), exact-size heap copies of the input (so ASan reports a read one byte past the real
// length) and exact-size output buffers (so it reports a write one byte past the caller's size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/lab_guard.h"

#define FUZZ_CHECK(cond)                                                                  \
  do {                                                                                    \
    if (!(cond)) {                                                                        \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

namespace fuzz {

// Takes parameter bytes off the front of the input; missing bytes read as 0.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(Byte() << 8 | Byte()); }
  uint32_t U32() { return static_cast<uint32_t>(U16()) << 16 | U16(); }
  // The rest as an exact-size heap copy.
  std::vector<uint8_t> Rest() const {
    return pos_ < size_ ? std::vector<uint8_t>(data_ + pos_, data_ + size_) : std::vector<uint8_t>();
  }
  std::string_view RestView() const {
    return pos_ < size_ ? std::string_view(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_)
                        : std::string_view();
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A caller buffer of exactly n bytes on the heap, filled with a marker so an unterminated result
// is seen.
class OutBuffer {
 public:
  explicit OutBuffer(size_t n) : n_(n), p_(new char[n ? n : 1]) { std::memset(p_.get(), 0x5a, n ? n : 1); }
  char* data() { return n_ ? p_.get() : nullptr; }
  size_t size() const { return n_; }
  int32_t size32() const { return static_cast<int32_t>(n_); }
  // True when a NUL lies inside the buffer.
  bool Terminated() const { return n_ && std::memchr(p_.get(), 0, n_) != nullptr; }
  std::string_view Text() const { return Terminated() ? std::string_view(p_.get()) : std::string_view(); }

 private:
  size_t n_;
  std::unique_ptr<char[]> p_;
};

// A NUL-terminated heap copy of text of exactly length + 1 bytes.
class CText {
 public:
  explicit CText(std::string_view text) : p_(new char[text.size() + 1]) {
    if (!text.empty()) std::memcpy(p_.get(), text.data(), text.size());
    p_[text.size()] = 0;
  }
  const char* c_str() const { return p_.get(); }

 private:
  std::unique_ptr<char[]> p_;
};

// Splits text at the first count-1 occurrences of sep into count parts (missing parts empty).
inline std::vector<std::string_view> Split(std::string_view text, char sep, size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const size_t at = text.find(sep);
    if (at == std::string_view::npos) break;
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  parts.push_back(text);
  parts.resize(count);
  return parts;
}

// Harnesses that open sockets (a socket pair, or loopback) run only in a network namespace whose
// only interface is loopback (`unshare -n`); anywhere else they stop at once.
inline void RequireLoopbackOnlyNamespace(const char* harness) {
  if (!tarvolis::test::InLoopbackOnlyNamespace()) {
    std::fprintf(stderr, "%s: run me inside `unshare -n` (loopback only)\n", harness);
    std::exit(1);
  }
}

// A connected pair of local sockets standing for a connection: the reader end goes to the code
// under test, the peer plays the other side. Peer() sends what the other side said, then shuts its
// sending side, so the reader sees the end of the stream instead of waiting.
class SocketPair {
 public:
  explicit SocketPair(int type = SOCK_STREAM) {
    FUZZ_CHECK(socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, fds_) == 0);
  }
  ~SocketPair() {
    close(fds_[0]);
    close(fds_[1]);
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;
  int reader() const { return fds_[0]; }
  int peer() const { return fds_[1]; }
  // Sends bytes from the peer, whole (a stream) or as one record; false when the buffer is full.
  bool PeerSends(const void* data, size_t n) {
    return n == 0 || send(fds_[1], data, n, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(n);
  }
  void PeerEnds() { shutdown(fds_[1], SHUT_WR); }
  // Everything the reader end sent to the peer so far.
  std::string PeerReceived() {
    std::string got;
    char chunk[4096];
    ssize_t n;
    while ((n = recv(fds_[1], chunk, sizeof chunk, MSG_DONTWAIT)) > 0) got.append(chunk, static_cast<size_t>(n));
    return got;
  }

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace fuzz
