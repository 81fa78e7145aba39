// ByteReader: the one bounded cursor every wire parser of the engine reads packets through.
//
// Each read checks `pos + n > size` before touching a byte and fails instead of reading past the
// end. A failure is sticky: once a read failed, every later read fails too and ok() stays false,
// so a record can be parsed as a chain of reads and checked once at the end. Nothing here
// allocates; the reader only borrows the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarvolis {

class ByteReader {
 public:
  ByteReader(const void* data, size_t size, size_t pos = 0)
      : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0), pos_(pos) {
    if (pos_ > size_) Fail();
  }

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t size() const { return size_; }
  size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
  bool AtEnd() const { return !ok_ || pos_ == size_; }
  // True when n more bytes can be read (without failing the reader).
  bool Has(size_t n) const { return ok_ && n <= size_ - pos_; }

  bool U8(uint8_t& v) {
    if (!Need(1)) return false;
    v = data_[pos_++];
    return true;
  }
  bool U16be(uint16_t& v) {
    if (!Need(2)) return false;
    v = static_cast<uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return true;
  }
  bool U32be(uint32_t& v) {
    if (!Need(4)) return false;
    v = static_cast<uint32_t>(data_[pos_]) << 24 | static_cast<uint32_t>(data_[pos_ + 1]) << 16 |
        static_cast<uint32_t>(data_[pos_ + 2]) << 8 | data_[pos_ + 3];
    pos_ += 4;
    return true;
  }
  bool U16le(uint16_t& v) {
    if (!Need(2)) return false;
    v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool U32le(uint32_t& v) {
    if (!Need(4)) return false;
    v = data_[pos_] | static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
        static_cast<uint32_t>(data_[pos_ + 2]) << 16 | static_cast<uint32_t>(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  // Copies n bytes into out.
  bool Bytes(void* out, size_t n) {
    if (!Need(n)) return false;
    if (n) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  // Borrows the next n bytes without copying; the view lives as long as the packet.
  bool View(std::string_view& out, size_t n) {
    if (!Need(n)) return false;
    out = std::string_view(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return true;
  }
  bool Skip(size_t n) {
    if (!Need(n)) return false;
    pos_ += n;
    return true;
  }
  // Moves to an absolute position (at most size: the end itself is a valid position).
  bool Seek(size_t pos) {
    if (!ok_ || pos > size_) return Fail();
    pos_ = pos;
    return true;
  }
  // Reads the next byte without consuming it.
  bool PeekU8(uint8_t& v) {
    if (!Need(1)) return false;
    v = data_[pos_];
    return true;
  }

 private:
  bool Need(size_t n) {
    if (!ok_ || n > size_ - pos_) return Fail();
    return true;
  }
  bool Fail() {
    ok_ = false;
    return false;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_;
  bool ok_ = true;
};

}  // namespace tarvolis
