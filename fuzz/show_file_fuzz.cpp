// Random files through ZARVIK --show: every kind it reads (EXITINFO.BBS,
// USERS.BBS, DIALED.DAT, LOCDIAL.DAT, a Hudson base, a JAM base) from bytes
// anyone could have left on the disk. The first byte picks the kind, the next
// two cut the rest into the base's files.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door/tools/record_show.h"
#include "platform/file_system.h"

namespace {

const std::string& ScratchDirectory() {
  static const std::string path = [] {
    std::string pattern = "/tmp/zvk-show-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      abort();
    }
    return pattern;
  }();
  return path;
}

void Write(const std::string& name, const std::string& bytes) {
  std::ofstream(ScratchDirectory() + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
}

// The input cut at two points into three parts.
std::vector<std::string> Parts(const std::string& rest, std::uint8_t first, std::uint8_t second) {
  const std::size_t a = rest.size() * first / 255;
  const std::size_t b = a + (rest.size() - a) * second / 255;
  return {rest.substr(0, a), rest.substr(a, b - a), rest.substr(b)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) {
    return 0;
  }
  const std::string rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::vector<std::string> parts = Parts(rest, data[1], data[2]);
  std::string shown;
  switch (data[0] % 6) {
    case 0:
      shown = "EXITINFO.BBS";
      Write(shown, rest);
      break;
    case 1:
      shown = "USERS.BBS";
      Write(shown, rest);
      break;
    case 2:
      shown = "DIALED.DAT";
      Write(shown, rest);
      break;
    case 3:
      shown = "LOCDIAL.DAT";
      Write(shown, rest);
      break;
    case 4:
      shown = "MSGHDR.BBS";
      Write("MSGINFO.BBS", parts[0]);
      Write("MSGHDR.BBS", parts[1]);
      Write("MSGTXT.BBS", parts[2]);
      break;
    default:
      shown = "BASE.JHR";
      Write("BASE.JHR", std::string("JAM\0", 4) + parts[0]);
      Write("BASE.JDX", parts[1]);
      Write("BASE.JDT", parts[2]);
      break;
  }
  std::ostringstream out;
  zvk::ShowFile(zvk::platform::FileSystem(), ScratchDirectory() + "/" + shown, out);
  return 0;
}
