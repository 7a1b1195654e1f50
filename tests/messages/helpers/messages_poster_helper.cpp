// Posts sample messages into message areas, as one BBS node would: message 1
// to each area in turn, then message 2, and so on.
// Usage: messages_poster_helper WRITER COUNT SPILL_DIRECTORY AREA_ID...
// COUNT 0 posts until the process is killed. Prints "posted AREA N" (AREA
// counted from 0) after each message written, "error AREA N CODE" and exits 1
// at the first failure.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/messages/area_factory.h"
#include "messages/support/sample_messages.h"

namespace {

zvk::platform::DosError Post(const zvk::MessageBaseServices& services, const std::string& areaId,
                             int writer, int number) {
  const zvk::OpenedArea opened = zvk::OpenMessageArea(areaId, services);
  if (opened.area == nullptr) {
    return 9999;
  }
  zvk::Message message;
  message.kludges.push_back("\x01PID: Helper 1.0");
  message.text = zvk::testing::SampleText(writer, number);
  message.from = zvk::testing::SampleSender(writer);
  message.to = zvk::testing::SampleReceiver(writer);
  message.subject = zvk::testing::SampleSubject(writer, number);
  message.date = "03-14-96";
  message.time = "09:05";
  message.isPrivate = true;
  message.isLocal = true;
  return opened.area->AppendMessage(message);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s WRITER COUNT SPILL_DIRECTORY AREA_ID...\n", argv[0]);
    return 2;
  }
  const int writer = std::atoi(argv[1]);
  const int count = std::atoi(argv[2]);
  const std::vector<std::string> areas(argv + 4, argv + argc);
  const zvk::platform::FileSystem files;
  const auto clock = zvk::platform::MakeSystemClock();
  const zvk::MessageBaseServices services{files, *clock, argv[3]};
  for (int number = 1; count == 0 || number <= count; ++number) {
    for (std::size_t area = 0; area < areas.size(); ++area) {
      const zvk::platform::DosError result = Post(services, areas[area], writer, number);
      if (result != 0) {
        std::printf("error %zu %d %u\n", area, number, static_cast<unsigned>(result));
        return 1;
      }
      std::printf("posted %zu %d\n", area, number);
      std::fflush(stdout);
    }
  }
  return 0;
}
