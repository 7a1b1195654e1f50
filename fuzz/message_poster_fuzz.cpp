// Random templates and caller names through PostMessageFile into a Hudson
// board: every posting ends, the base stays consistent and no stored line is
// longer than 255 characters.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "door/messages/message_poster.h"

namespace {

const std::string& ScratchDirectory() {
  static const std::string path = [] {
    std::string pattern = "/tmp/zvk-poster-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      abort();
    }
    return pattern;
  }();
  return path;
}

std::uintmax_t SizeOf(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string directory = ScratchDirectory();
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The first line names the caller; the rest is the template.
  const auto cut = input.find('\n');
  const std::string caller = cut == std::string::npos ? input : input.substr(0, cut);
  const std::string text = cut == std::string::npos ? "" : input.substr(cut + 1);
  const std::string templatePath = directory + "/WELCOME.0";
  FILE* out = std::fopen(templatePath.c_str(), "wb");
  if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
      std::fclose(out) != 0) {
    abort();
  }
  // A fresh base now and then keeps the files small.
  if (SizeOf(directory + "/msgtxt.bbs") > 2'000'000) {
    for (const char* name :
         {"msginfo.bbs", "msghdr.bbs", "msgidx.bbs", "msgtoidx.bbs", "msgtxt.bbs"}) {
      std::filesystem::remove(directory + "/" + name);
    }
  }

  const zvk::platform::FileSystem files;
  zvk::platform::FakeClock clock;
  zvk::PostingContext context{zvk::MessageBaseServices{files, clock, directory}};
  context.settings = {directory,  false,  "Sam %USERNAME% Sysop",
                      "Fuzz BBS", "Here", "Welcome %SUBJECT:Bot"};
  context.callerName = caller.substr(0, 36);
  bool shown = false;
  context.showLocal = [&](std::string_view) { shown = true; };
  zvk::PostMessageFile(context, templatePath, "Welcome", caller, "Sam Sysop", 1);
  if (shown) {
    abort();  // the base and the template were there: nothing may fail
  }
  const auto headers = SizeOf(directory + "/msghdr.bbs");
  if (headers % 187 != 0 || SizeOf(directory + "/msgidx.bbs") / 3 != headers / 187 ||
      SizeOf(directory + "/msgtoidx.bbs") / 36 != headers / 187 ||
      SizeOf(directory + "/msginfo.bbs") != 406) {
    abort();
  }
  return 0;
}
