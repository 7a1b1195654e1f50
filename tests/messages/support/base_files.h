// Reading test files the way a BBS reader does: names matched without regard to
// case, little-endian numbers, Pascal strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zvk::testing {

// The host path of name in directory whatever its case, or nullopt.
std::optional<std::string> FindIgnoringCase(const std::string& directory, const std::string& name);
// The whole file, or nullopt when it is missing.
std::optional<std::string> ReadFileIgnoringCase(const std::string& directory,
                                                const std::string& name);

std::uint16_t Le16(const std::string& bytes, std::size_t offset);
std::uint32_t Le32(const std::string& bytes, std::size_t offset);
// A string[capacity] field: length byte, then the characters.
std::string PascalString(const std::string& bytes, std::size_t offset, std::size_t capacity);

// No one holds a lock on the range: another open file takes it at once.
bool RangeFree(const std::string& path, std::uint64_t offset, std::uint64_t length);

}  // namespace zvk::testing
