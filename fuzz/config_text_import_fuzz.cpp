// Random INI text through the import of ZARVIK.CFG's text form: a text with
// any problem changes nothing; a text without one changes only bytes some key
// names, and what it gives exports and reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_keys.h"
#include "config/config_text.h"
#include "shared/config_record.h"

namespace {

// Whether offset lies in a field some key names.
bool Named(std::size_t offset) {
  for (const zvk::config::ConfigKey& key : zvk::config::ConfigKeys()) {
    std::size_t size = key.stride * static_cast<std::size_t>(key.count - 1);
    switch (key.kind) {
      case zvk::config::KeyKind::kText:
      case zvk::config::KeyKind::kFlags:
        size += key.capacity + 1;
        break;
      case zvk::config::KeyKind::kNumber:
      case zvk::config::KeyKind::kColour:
        size += key.capacity;
        break;
      case zvk::config::KeyKind::kHours:
        size += key.stride;
        break;
      default:
        size += 1;
        break;
    }
    if (offset >= key.offset && offset < key.offset + size) {
      return true;
    }
  }
  return false;
}

std::string Bytes(const zvk::ConfigRecord& record) {
  const auto data = record.Image().Data();
  return std::string(data.begin(), data.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zvk::ConfigRecord before = zvk::ConfigRecord::Defaults("C:\\ZVK\\");
  for (std::size_t offset = 2027; offset < zvk::ConfigRecord::kSize; ++offset) {
    before.Image().SetU8(offset, static_cast<std::uint8_t>(offset));
  }
  zvk::ConfigRecord record = before;
  const auto problems = zvk::config::ImportConfigText(record, text);
  if (!problems.empty()) {
    if (!(record == before)) {
      abort();
    }
    return 0;
  }
  const std::string was = Bytes(before);
  const std::string now = Bytes(record);
  for (std::size_t offset = 0; offset < now.size(); ++offset) {
    if (was[offset] != now[offset] && !Named(offset)) {
      abort();
    }
  }
  zvk::ConfigRecord again = record;
  if (!zvk::config::ImportConfigText(again, zvk::config::ExportConfigText(record)).empty() ||
      !(again == record)) {
    abort();
  }
  return 0;
}
