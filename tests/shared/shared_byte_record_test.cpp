/*
 * Tests for ByteRecord, a fixed-size byte image with little-endian number fields and
 * length-prefixed strings at given offsets, and for ByteView, a window onto part of a record that
 * reads and writes the record's own bytes. Every accessor checks its field against the image size
 * and throws std::out_of_range if the field would reach past the end.
 */
#include "shared/byte_record.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace zvk {
namespace {

TEST(ByteRecord, NumbersAreLittleEndianAtTheirOffsets) {
  ByteRecord<16> record;
  record.SetU16(1, 0x1234);
  record.SetU32(3, 0xA1B2C3D4u);
  record.SetI16(7, -2);
  record.SetI32(9, -3);
  record.SetU8(13, 0xEE);
  // Worked encodings: 0x1234 at offset 1 stores 34 12. The value -2 as a 16-bit field stores FE
  // FF, so reading it unsigned gives 0xFFFE. The value -3 as 32 bits stores FD FF FF FF. Offsets
  // 0, 14 and 15 are never written and stay zero.
  const std::vector<std::uint8_t> expected = {0,    0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0xFE,
                                              0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0xEE, 0,    0};
  EXPECT_EQ(std::vector<std::uint8_t>(record.Data().begin(), record.Data().end()), expected);
  EXPECT_EQ(record.U16(1), 0x1234);
  EXPECT_EQ(record.U32(3), 0xA1B2C3D4u);
  EXPECT_EQ(record.I16(7), -2);
  EXPECT_EQ(record.U16(7), 0xFFFE);
  EXPECT_EQ(record.I32(9), -3);
  EXPECT_EQ(record.U8(13), 0xEE);
}

TEST(ByteRecord, StringReadClampsTheLengthByteToTheCapacity) {
  ByteRecord<12> record;
  // The length byte 200 exceeds the capacity 8, so the read returns only the first 8 characters
  // instead of reaching past the field.
  const std::array<std::uint8_t, 12> bytes = {200, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'};
  record.SetBytes(0, bytes);
  EXPECT_EQ(record.Str(0, 8), "ABCDEFGH");
  record.SetU8(0, 3);
  EXPECT_EQ(record.Str(0, 8), "ABC");
  record.SetU8(0, 0);
  EXPECT_EQ(record.Str(0, 8), "");
}

TEST(ByteRecord, StringWriteCutsTextAndKeepsTheBytesAfterIt) {
  ByteRecord<12> record;
  record.Fill(0, 12, '*');
  record.SetStr(1, 5, "abc");
  EXPECT_EQ(record.U8(1), 3);
  // The length byte becomes 3, and the field bytes after "abc" keep their '*' filling.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.Data().data()), 12), "*\3abc*******");
  record.SetStr(1, 5, "0123456789");
  EXPECT_EQ(record.Str(1, 5), "01234");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.Data().data()), 12),
            "*\x05"
            "01234*****");
}

TEST(ByteRecord, StringsHoldEveryByteValue) {
  ByteRecord<8> record;
  const std::string text("\0\xFF\x1A", 3);
  record.SetStr(0, 7, text);
  EXPECT_EQ(record.Str(0, 7), text);
}

TEST(ByteRecord, FieldsOutsideTheImageThrow) {
  ByteRecord<8> record;
  EXPECT_THROW(record.U8(8), std::out_of_range);
  EXPECT_THROW(record.U16(7), std::out_of_range);
  EXPECT_THROW(record.U32(5), std::out_of_range);
  EXPECT_THROW(record.SetU32(6, 1), std::out_of_range);
  // A string of capacity n takes n+1 bytes with the length byte first, so capacity 8 at offset 0
  // needs bytes 0 to 8.
  EXPECT_THROW(record.Str(0, 8), std::out_of_range);  // needs 9 bytes
  EXPECT_THROW(record.SetStr(4, 4, "x"), std::out_of_range);
  // Offset plus length wraps around here, and the check must still refuse it.
  EXPECT_THROW(record.Bytes(static_cast<std::size_t>(-1), 2), std::out_of_range);
  EXPECT_THROW(record.View(6, 3), std::out_of_range);
  EXPECT_NO_THROW(record.U32(4));
  EXPECT_NO_THROW(record.Str(0, 7));
}

TEST(ByteRecord, ViewsReadAndWriteTheBytesOfTheRecord) {
  ByteRecord<10> record;
  record.SetU16(4, 0xBEEF);
  ByteView inner = record.View(4, 6);
  EXPECT_EQ(inner.U16(0), 0xBEEF);
  inner.SetStr(2, 3, "xyz");
  EXPECT_EQ(record.Str(6, 3), "xyz");
  EXPECT_THROW(inner.U8(6), std::out_of_range);

  const ByteRecord<10>& constant = record;
  EXPECT_EQ(constant.View(6, 4).Str(0, 3), "xyz");
}

TEST(ByteRecord, CopiesExactlySizedImages) {
  std::array<std::uint8_t, 4> bytes = {1, 2, 3, 4};
  const auto record = ByteRecord<4>::FromBytes(bytes);
  EXPECT_EQ(record.U32(0), 0x04030201u);
  EXPECT_EQ(record, ByteRecord<4>::FromBytes(bytes));
  // FromBytes accepts only a source of exactly the record size; a longer or a shorter one throws.
  EXPECT_THROW(ByteRecord<5>::FromBytes(bytes), std::invalid_argument);
  EXPECT_THROW(ByteRecord<3>::FromBytes(bytes), std::invalid_argument);
}

}  // namespace
}  // namespace zvk
