/*
 * Loads a JAM message base from its .JHR, .JDT and .JDX files into JamBaseContents, checks it for
 * consistency, and can write an empty base to start from. ReadJamBase walks the 8-byte index
 * records, parsing the 76-byte fixed header and subfields each one points at and cutting its text
 * from .JDT. CheckJamBase then tests the base header, where headers lie, subfield sums, numbering,
 * text bounds, and each ToCRC against ReferenceJamCrc. Damaged records are kept with default
 * fields rather than dropped, so the check can report them.
 */
#include "messages/support/jam_reader.h"

#include <stdexcept>

#include "messages/support/base_files.h"
#include "messages/support/scratch_directory.h"

namespace zvk::testing {
namespace {

// Splits a path at its last slash into directory and file name.
std::pair<std::string, std::string> Split(const std::string& basePath) {
  const auto slash = basePath.rfind('/');
  return {basePath.substr(0, slash), basePath.substr(slash + 1)};
}

// Appends the extension to the base name and finds that file whatever its case. Throws when it is
// absent.
std::string Need(const std::string& basePath, const std::string& extension) {
  const auto [directory, name] = Split(basePath);
  auto bytes = ReadFileIgnoringCase(directory, name + extension);
  if (!bytes) {
    throw std::runtime_error(basePath + extension + " is missing");
  }
  return *bytes;
}

// A header that would run past the end of .JHR is skipped, leaving rawFixedHeader empty.
// CheckJamBase reports that as no header.
void ParseHeader(const std::string& headers, JamStoredMessage& message) {
  const std::size_t at = message.headerOffset;
  if (at + 76 > headers.size()) {
    return;
  }
  message.rawFixedHeader = headers.substr(at, 76);
  const std::string& fixed = message.rawFixedHeader;
  message.revision = Le16(fixed, 4);
  message.subfieldLen = Le32(fixed, 8);
  message.msgIdCrc = Le32(fixed, 16);
  message.replyCrc = Le32(fixed, 20);
  message.dateWritten = Le32(fixed, 36);
  message.dateProcessed = Le32(fixed, 44);
  message.messageNumber = Le32(fixed, 48);
  message.attribute = Le32(fixed, 52);
  message.txtOffset = Le32(fixed, 60);
  message.txtLen = Le32(fixed, 64);
  message.passwordCrc = Le32(fixed, 68);
  std::size_t position = at + 76;
  // Subfields are walked only within the subfieldLen bytes after the fixed header, and never past
  // the end of the file.
  const std::size_t end = std::min<std::size_t>(headers.size(), position + message.subfieldLen);
  // Each subfield has an 8-byte head, a 16-bit id at 0 and a 32-bit length at 4, followed by the
  // data. Data is clipped at the end of the area, but position advances by the stated length, so
  // an overlong subfield ends the walk.
  while (position + 8 <= end) {
    JamSubfieldData subfield;
    subfield.id = Le16(headers, position);
    const std::uint32_t length = Le32(headers, position + 4);
    subfield.data = headers.substr(position + 8, std::min<std::size_t>(length, end - position - 8));
    message.subfields.push_back(subfield);
    position += 8 + length;
  }
}

// Writes value least significant byte first.
void PutLe32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  }
}

}  // namespace

// Returns the data of the first subfield with that id, or nullopt if there is none.
std::optional<std::string> JamStoredMessage::Subfield(std::uint16_t id) const {
  for (const auto& subfield : subfields) {
    if (subfield.id == id) {
      return subfield.data;
    }
  }
  return std::nullopt;
}

// A bitwise CRC-32 over the reflected polynomial EDB88320h, computed after ASCII A–Z are lowered.
// It starts at FFFFFFFFh and has no final complement. Bytes above 127 are not folded.
std::uint32_t ReferenceJamCrc(const std::string& text) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (char c : text) {
    auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 'A' && byte <= 'Z') {
      byte = static_cast<std::uint8_t>(byte + 32);
    }
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
  }
  return crc;
}

JamBaseContents ReadJamBase(const std::string& basePath) {
  JamBaseContents base;
  const std::string headers = Need(basePath, ".jhr");
  const std::string text = Need(basePath, ".jdt");
  const std::string index = Need(basePath, ".jdx");
  // The first 1,024 bytes of .JHR are the base header, and the message headers follow it.
  if (headers.size() < 1024) {
    throw std::runtime_error("base header too short");
  }
  base.rawBaseHeader = headers.substr(0, 1024);
  base.signature = headers.substr(0, 4);
  base.dateCreated = Le32(headers, 4);
  base.modCounter = Le32(headers, 8);
  base.activeMsgs = Le32(headers, 12);
  base.baseMsgNum = Le32(headers, 20);
  base.headerFileSize = headers.size();
  base.textFileSize = text.size();
  base.indexFileSize = index.size();
  for (std::size_t at = 0; at + 8 <= index.size(); at += 8) {
    JamStoredMessage message;
    message.toCrc = Le32(index, at);
    message.headerOffset = Le32(index, at + 4);
    // An offset of FFFFFFFFh marks an index record with no header. That record is still kept with
    // default fields, so index positions keep matching message numbers.
    if (message.headerOffset != 0xFFFFFFFF) {
      ParseHeader(headers, message);
      // Text is taken only when it fits inside .JDT. Otherwise text stays empty and CheckJamBase
      // reports the bad range.
      if (static_cast<std::size_t>(message.txtOffset) + message.txtLen <= text.size()) {
        message.text = text.substr(message.txtOffset, message.txtLen);
      }
    }
    base.messages.push_back(message);
  }
  return base;
}

std::vector<std::string> CheckJamBase(const JamBaseContents& base) {
  std::vector<std::string> problems;
  auto problem = [&](const std::string& text) { problems.push_back(text); };
  if (base.signature != std::string("JAM\0", 4)) {
    problem("base header signature");
  }
  if (base.indexFileSize % 8 != 0) {
    problem(".JDX holds a partial record");
  }
  std::uint32_t active = 0;
  // Starting at 1024 means the first header is also checked against the base header. Each later
  // header must start at or after the end of the one before, so headers lie in rising offset
  // order.
  std::size_t previousEnd = 1024;
  for (std::size_t i = 0; i < base.messages.size(); ++i) {
    const auto& message = base.messages[i];
    const std::string which = "index record " + std::to_string(i);
    if (message.headerOffset == 0xFFFFFFFF) {
      continue;
    }
    ++active;
    if (message.rawFixedHeader.size() != 76 ||
        message.rawFixedHeader.substr(0, 4) != std::string("JAM\0", 4)) {
      problem(which + ": no header at " + std::to_string(message.headerOffset));
      continue;
    }
    if (message.headerOffset < previousEnd) {
      problem(which + ": header overlaps the one before");
    }
    // For example, a header at 1024 with 40 subfield bytes ends at 1140.
    previousEnd = message.headerOffset + 76 + message.subfieldLen;
    if (previousEnd > base.headerFileSize) {
      problem(which + ": subfields past the end of .JHR");
    }
    // Clipped subfields add less than their stated length, so truncation shows up as a mismatch
    // here.
    std::size_t subfieldBytes = 0;
    for (const auto& subfield : message.subfields) {
      subfieldBytes += 8 + subfield.data.size();
    }
    if (subfieldBytes != message.subfieldLen) {
      problem(which + ": subfield lengths do not add up");
    }
    // i counts every index record, including those without a header. In a base numbered from 1,
    // the record at position 5 must therefore hold message 6.
    if (message.messageNumber != base.baseMsgNum + i) {
      problem(which + ": message number " + std::to_string(message.messageNumber));
    }
    if (static_cast<std::size_t>(message.txtOffset) + message.txtLen > base.textFileSize) {
      problem(which + ": text outside .JDT");
    }
    // An absent subfield 3 counts as an empty receiver.
    const std::string receiver = message.Subfield(3).value_or("");
    if (message.toCrc != ReferenceJamCrc(receiver)) {
      problem(which + ": ToCRC does not match the receiver");
    }
  }
  if (base.activeMsgs != active) {
    problem("ActiveMsgs " + std::to_string(base.activeMsgs) + ", index " + std::to_string(active));
  }
  return problems;
}

void CreateEmptyJamBase(const std::string& basePath, std::uint32_t baseMsgNum,
                        bool lowerCaseExtensions) {
  // Only the signature, DateCreated, PasswordCRC and BaseMsgNum are set. ModCounter, ActiveMsgs
  // and the rest of the header stay zero.
  std::string header(1024, '\0');
  header.replace(0, 4, std::string("JAM\0", 4));
  PutLe32(header, 4, 826794307);  // DateCreated
  PutLe32(header, 16, 0);         // PasswordCRC
  PutLe32(header, 20, baseMsgNum);
  auto path = [&](std::string extension) {
    if (lowerCaseExtensions) {
      for (char& c : extension) {
        // Subtracting 'A' and adding 'a' lowers only capitals, and all four extensions passed here
        // are capitals.
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    return basePath + "." + extension;
  };
  // The base header goes into .JHR, while .JDT, .JDX and .JLR start empty.
  WriteBytes(path("JHR"), header);
  WriteBytes(path("JDT"), "");
  WriteBytes(path("JDX"), "");
  WriteBytes(path("JLR"), "");
}

}  // namespace zvk::testing
