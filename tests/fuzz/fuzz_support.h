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
#include <string_view>
#include <vector>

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

}  // namespace fuzz
