// Records of the BBS file formats as byte images: typed little-endian fields at
// fixed offsets, read and written in place. An image keeps every byte it does
// not interpret, so a record read and written back changes only the fields the
// program set.
//
// string[n] fields follow the Pascal layout of the formats: a length byte and n
// character bytes. Reading clamps a length byte above n to n; writing cuts the
// text to n characters, sets the length byte and leaves the bytes after the
// text as they were.
//
// Accessors never allocate. An offset outside the image is a programming error
// and throws std::out_of_range.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace zvk {

// The accessors, shared by owning records and views. Derived provides
// Data() const (std::span<const std::uint8_t>) and, when it is writable,
// Data() (std::span<std::uint8_t>).
template <class Derived>
class ByteAccessors {
 public:
  std::uint8_t U8(std::size_t offset) const { return Read(offset, 1)[0]; }
  std::uint16_t U16(std::size_t offset) const {
    const auto b = Read(offset, 2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  std::int16_t I16(std::size_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
  std::uint32_t U32(std::size_t offset) const {
    const auto b = Read(offset, 4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }

  // The text of the string[capacity] field at offset; valid while the image lives.
  std::string_view Str(std::size_t offset, std::size_t capacity) const {
    const auto field = Read(offset, capacity + 1);
    const std::size_t length = std::min<std::size_t>(field[0], capacity);
    return {reinterpret_cast<const char*>(field.data() + 1), length};
  }

  std::span<const std::uint8_t> Bytes(std::size_t offset, std::size_t length) const {
    return Read(offset, length);
  }

  void SetU8(std::size_t offset, std::uint8_t value) { Write(offset, 1)[0] = value; }
  void SetU16(std::size_t offset, std::uint16_t value) {
    const auto b = Write(offset, 2);
    b[0] = static_cast<std::uint8_t>(value);
    b[1] = static_cast<std::uint8_t>(value >> 8);
  }
  void SetI16(std::size_t offset, std::int16_t value) {
    SetU16(offset, static_cast<std::uint16_t>(value));
  }
  void SetU32(std::size_t offset, std::uint32_t value) {
    const auto b = Write(offset, 4);
    for (int i = 0; i < 4; ++i) {
      b[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
  }
  void SetI32(std::size_t offset, std::int32_t value) {
    SetU32(offset, static_cast<std::uint32_t>(value));
  }

  void SetStr(std::size_t offset, std::size_t capacity, std::string_view text) {
    const auto field = Write(offset, capacity + 1);
    const std::size_t length = std::min(text.size(), std::min<std::size_t>(capacity, 255));
    field[0] = static_cast<std::uint8_t>(length);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(text.data()), length, field.begin() + 1);
  }

  void SetBytes(std::size_t offset, std::span<const std::uint8_t> bytes) {
    std::ranges::copy(bytes, Write(offset, bytes.size()).begin());
  }
  void Fill(std::size_t offset, std::size_t length, std::uint8_t value) {
    std::ranges::fill(Write(offset, length), value);
  }

 protected:
  ByteAccessors() = default;

 private:
  static void CheckRange(std::size_t size, std::size_t offset, std::size_t length) {
    if (offset > size || length > size - offset) {
      throw std::out_of_range("record field outside the record image");
    }
  }
  std::span<const std::uint8_t> Read(std::size_t offset, std::size_t length) const {
    const std::span<const std::uint8_t> all = static_cast<const Derived&>(*this).Data();
    CheckRange(all.size(), offset, length);
    return all.subspan(offset, length);
  }
  std::span<std::uint8_t> Write(std::size_t offset, std::size_t length) {
    const std::span<std::uint8_t> all = static_cast<Derived&>(*this).Data();
    CheckRange(all.size(), offset, length);
    return all.subspan(offset, length);
  }
};

// A writable window on bytes owned elsewhere, for example a user record
// embedded in a larger record.
class ByteView : public ByteAccessors<ByteView> {
 public:
  explicit ByteView(std::span<std::uint8_t> bytes) : bytes_(bytes) {}
  std::span<const std::uint8_t> Data() const { return bytes_; }
  std::span<std::uint8_t> Data() { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }

 private:
  std::span<std::uint8_t> bytes_;
};

// A read-only window, for parsing bytes read from a file.
class ConstByteView : public ByteAccessors<ConstByteView> {
 public:
  explicit ConstByteView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::span<const std::uint8_t> Data() const { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// A record image of a fixed size, owning its bytes (zero when constructed).
template <std::size_t N>
class ByteRecord : public ByteAccessors<ByteRecord<N>> {
 public:
  static constexpr std::size_t kSize = N;

  ByteRecord() = default;
  // A copy of bytes, which must hold exactly N bytes.
  static ByteRecord FromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != N) {
      throw std::invalid_argument("record image of the wrong size");
    }
    ByteRecord record;
    std::ranges::copy(bytes, record.bytes_.begin());
    return record;
  }

  // A record of type Record (a ByteRecord<N> with named accessors) copied from
  // bytes, which must hold exactly N bytes.
  template <class Record>
  static Record CopyOf(std::span<const std::uint8_t> bytes) {
    Record record;
    static_cast<ByteRecord&>(record) = FromBytes(bytes);
    return record;
  }

  std::span<const std::uint8_t, N> Data() const { return bytes_; }
  std::span<std::uint8_t, N> Data() { return bytes_; }

  ByteView View(std::size_t offset, std::size_t length) {
    return ByteView(std::span<std::uint8_t>(bytes_).subspan(CheckedOffset(offset, length), length));
  }
  ConstByteView View(std::size_t offset, std::size_t length) const {
    return ConstByteView(
        std::span<const std::uint8_t>(bytes_).subspan(CheckedOffset(offset, length), length));
  }

  bool operator==(const ByteRecord& other) const { return bytes_ == other.bytes_; }

 private:
  static std::size_t CheckedOffset(std::size_t offset, std::size_t length) {
    if (offset > N || length > N - offset) {
      throw std::out_of_range("record view outside the record image");
    }
    return offset;
  }

  std::array<std::uint8_t, N> bytes_{};
};

}  // namespace zvk
