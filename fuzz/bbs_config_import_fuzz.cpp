// Arbitrary CONFIG.RA images through the utility's import: whatever the
// length bytes say, every text copied must fit its field and the record must
// stay 3000 bytes with the BBS directory stored as given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "config/utility_lifecycle.h"
#include "shared/config_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zvk;
  // Short inputs are padded with zeros, long ones cut: the import only ever
  // sees images of the one size it accepts.
  std::vector<std::uint8_t> image(data, data + std::min<std::size_t>(size, config::kBbsConfigSize));
  image.resize(config::kBbsConfigSize);
  ConfigRecord record = ConfigRecord::Defaults("/srv/door/");
  config::CopyBbsSiteData(record, image, "/srv/ra/");
  if (record.BbsSystemPath() != "/srv/ra/" || record.MsgBasePath() != record.UserFilePath() ||
      record.MessageSenderName() != record.SysOpName() || record.UserFilePath().empty()) {
    std::abort();
  }
  return 0;
}
