#include "probes/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tarvolis {
namespace {

const uint8_t kBytes[] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde};

TEST(ByteReader, ReadsBigAndLittleEndianValues) {
  ByteReader r(kBytes, sizeof kBytes);
  uint8_t a = 0;
  uint16_t b = 0, d = 0;
  uint32_t c = 0;
  EXPECT_TRUE(r.U8(a));
  EXPECT_TRUE(r.U16be(b));
  EXPECT_TRUE(r.U32be(c));
  EXPECT_EQ(a, 0x12);
  EXPECT_EQ(b, 0x3456);
  EXPECT_EQ(c, 0x789abcdeu);
  EXPECT_TRUE(r.AtEnd());

  ByteReader le(kBytes, sizeof kBytes);
  uint32_t e = 0;
  EXPECT_TRUE(le.U16le(d));
  EXPECT_TRUE(le.U32le(e));
  EXPECT_EQ(d, 0x3412);
  EXPECT_EQ(e, 0xbc9a7856u);
  EXPECT_EQ(le.remaining(), 1u);
}

// A read that does not fit fails, consumes nothing, and every later read fails too, even one
// that would have fitted.
TEST(ByteReader, FailureAtTheEndIsSticky) {
  ByteReader r(kBytes, 3);
  uint16_t v = 0;
  uint8_t b = 0xee;
  EXPECT_TRUE(r.U16be(v));
  EXPECT_FALSE(r.U16be(v));
  EXPECT_EQ(v, 0x1234);
  EXPECT_FALSE(r.U8(b));
  EXPECT_EQ(b, 0xee);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReader, HugeLengthsAndPositionsNeverWrapAround) {
  struct Case {
    const char* what;
    bool (*op)(ByteReader&);
  };
  const Case cases[] = {
      {"skip max", [](ByteReader& r) { return r.Skip(std::numeric_limits<size_t>::max()); }},
      {"skip one past", [](ByteReader& r) { return r.Skip(sizeof kBytes + 1); }},
      {"view past", [](ByteReader& r) {
         std::string_view v;
         return r.View(v, sizeof kBytes + 1);
       }},
      {"bytes past", [](ByteReader& r) {
         uint8_t buf[16];
         return r.Bytes(buf, sizeof kBytes + 1);
       }},
      {"seek past", [](ByteReader& r) { return r.Seek(sizeof kBytes + 1); }},
      {"seek max", [](ByteReader& r) { return r.Seek(std::numeric_limits<size_t>::max()); }},
  };
  for (const Case& c : cases) {
    ByteReader r(kBytes, sizeof kBytes);
    ASSERT_TRUE(r.Skip(2));
    EXPECT_FALSE(c.op(r)) << c.what;
    uint8_t b = 0;
    EXPECT_FALSE(r.U8(b)) << c.what;
  }
}

TEST(ByteReader, SeekToTheEndIsValidAndReadsNothing) {
  ByteReader r(kBytes, sizeof kBytes);
  EXPECT_TRUE(r.Seek(sizeof kBytes));
  EXPECT_TRUE(r.AtEnd());
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.Seek(1));
  std::string_view v;
  EXPECT_TRUE(r.View(v, 2));
  EXPECT_EQ(v, std::string_view("\x34\x56", 2));
  uint8_t peek = 0;
  EXPECT_TRUE(r.PeekU8(peek));
  EXPECT_EQ(peek, 0x78);
  EXPECT_EQ(r.pos(), 3u);
}

TEST(ByteReader, StartBeyondTheDataOrNoDataFails) {
  ByteReader late(kBytes, 2, 3);
  EXPECT_FALSE(late.ok());
  ByteReader none(nullptr, 10);
  uint8_t b = 0;
  EXPECT_EQ(none.size(), 0u);
  EXPECT_FALSE(none.U8(b));
}

}  // namespace
}  // namespace tarvolis
