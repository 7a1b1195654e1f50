// An independent reader of JAM message bases, written from the published JAM
// layout, for checking what the writer stored; and an empty base to post into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zvk::testing {

struct JamSubfieldData {
  std::uint16_t id = 0;
  std::string data;
  bool operator==(const JamSubfieldData&) const = default;
};

struct JamStoredMessage {
  std::uint32_t toCrc = 0;
  std::uint32_t headerOffset = 0;
  std::string rawFixedHeader;  // the 76 bytes
  std::uint16_t revision = 0;
  std::uint32_t subfieldLen = 0;
  std::uint32_t msgIdCrc = 0;
  std::uint32_t replyCrc = 0;
  std::uint32_t dateWritten = 0;
  std::uint32_t dateProcessed = 0;
  std::uint32_t messageNumber = 0;
  std::uint32_t attribute = 0;
  std::uint32_t txtOffset = 0;
  std::uint32_t txtLen = 0;
  std::uint32_t passwordCrc = 0;
  std::vector<JamSubfieldData> subfields;
  std::string text;

  // The first subfield with that id.
  std::optional<std::string> Subfield(std::uint16_t id) const;
};

struct JamBaseContents {
  std::string signature;
  std::uint32_t dateCreated = 0;
  std::uint32_t modCounter = 0;
  std::uint32_t activeMsgs = 0;
  std::uint32_t baseMsgNum = 0;
  std::string rawBaseHeader;
  std::vector<JamStoredMessage> messages;  // in .JDX order
  std::size_t headerFileSize = 0;
  std::size_t textFileSize = 0;
  std::size_t indexFileSize = 0;
};

// basePath: host directory + "/" + base name; the files' names may be in any case.
JamBaseContents ReadJamBase(const std::string& basePath);
// Index records pointing at no header, numbers out of order, text outside the
// .JDT file, receiver checksums and subfield lengths that do not match.
std::vector<std::string> CheckJamBase(const JamBaseContents& base);
// CRC-32 of the text with A-Z lowered, not complemented, computed bit by bit.
std::uint32_t ReferenceJamCrc(const std::string& text);

// Writes an empty base (header with "JAM\0", empty .JDT, .JDX and .JLR), with
// the extensions in capitals as DOS tools write them, or in lower case as
// Linux tools do.
void CreateEmptyJamBase(const std::string& basePath, std::uint32_t baseMsgNum = 1,
                        bool lowerCaseExtensions = false);

}  // namespace zvk::testing
