/*
 * Checks how ParseLineOptions picks the caller's line (stdio, socket or device) from command-line
 * switches. Also checks that MakeCallerLine gives lines that fail to open when local mode or an
 * unusable choice is asked for. Each table case lists the arguments and the kind, socket, device
 * and namedModem they must produce.
 */
#include "platform/line_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zvk::platform {
namespace {

using Kind = LineOptions::Kind;

struct OptionsCase {
  std::vector<std::string> arguments;
  Kind kind;
  int socket;
  std::string device;
  // Defaults to false, so only the modem cases need to state it.
  bool namedModem = false;
};

TEST(LineOptions, PicksTheLineTheCommandLineNames) {
  // The last line switch wins: a later /STDIO undoes /SOCKET, and /DEVICE after /MODEM clears
  // namedModem. Switches take a slash or a dash in either case, and other arguments are ignored,
  // including look-alikes such as SOCKET without a prefix, /SOCKETS or /HX. A socket value that is
  // not a non-negative number leaves the kind kSocket with socket -1.
  const std::vector<OptionsCase> cases = {
      {{}, Kind::kStdio, -1, ""},
      {{"/D:C:\\RA", "/B:38400", "/P:1"}, Kind::kStdio, -1, ""},
      {{"/SOCKET:5"}, Kind::kSocket, 5, ""},
      {{"-socket:12"}, Kind::kSocket, 12, ""},
      {{"/H:7"}, Kind::kSocket, 7, ""},
      {{"-handle:3"}, Kind::kSocket, 3, ""},
      {{"/SOCKET:abc"}, Kind::kSocket, -1, ""},
      {{"/SOCKET:"}, Kind::kSocket, -1, ""},
      {{"/SOCKET:-4"}, Kind::kSocket, -1, ""},
      {{"/DEVICE:/dev/ttyS0"}, Kind::kDevice, -1, "/dev/ttyS0"},
      {{"-device:/dev/ttyUSB1"}, Kind::kDevice, -1, "/dev/ttyUSB1"},
      {{"/DEVICE:/dev/ttyS0", "/SOCKET:4"}, Kind::kSocket, 4, ""},
      {{"/SOCKET:4", "/STDIO"}, Kind::kStdio, -1, ""},
      {{"SOCKET:4", "/SOCKETS", "/HX:4", "/STDIOX"}, Kind::kStdio, -1, ""},
      {{"/L", "/N:2", "/D:/bbs/node2", "/H:9"}, Kind::kSocket, 9, ""},
      {{"/MODEM:/dev/pts/7"}, Kind::kDevice, -1, "/dev/pts/7", true},
      {{"-modem:/dev/ttyS1"}, Kind::kDevice, -1, "/dev/ttyS1", true},
      {{"/MODEM:/dev/pts/7", "/DEVICE:/dev/ttyS0"}, Kind::kDevice, -1, "/dev/ttyS0", false},
      {{"/MODEM:/dev/pts/7", "/STDIO"}, Kind::kStdio, -1, ""},
  };
  for (const OptionsCase& c : cases) {
    const LineOptions options = ParseLineOptions(c.arguments);
    // Joins the arguments so that a failing check shows which case it was.
    std::string shown;
    for (const std::string& argument : c.arguments) {
      shown += argument + " ";
    }
    EXPECT_EQ(options.kind, c.kind) << shown;
    EXPECT_EQ(options.socket, c.socket) << shown;
    EXPECT_EQ(options.device, c.device) << shown;
    EXPECT_EQ(options.namedModem, c.namedModem) << shown;
  }
}

TEST(LineOptions, LocalModeGetsALineThatNeverOpens) {
  FakeClock clock;
  LineOptions options;
  options.kind = Kind::kDevice;
  options.device = "/dev/null";
  // A speed of 0 asks for local mode, so even a device that exists yields a line that never opens
  // and reports no carrier.
  const auto line = MakeCallerLine(options, 0, clock);
  EXPECT_FALSE(line->Open());
  EXPECT_FALSE(line->Status().carrier);
}

TEST(LineOptions, AnUnusableChoiceFailsToOpen) {
  FakeClock clock;
  LineOptions badSocket;
  badSocket.kind = Kind::kSocket;
  // A socket kind given no number, and a device path that does not exist, both fail at Open rather
  // than at MakeCallerLine.
  EXPECT_FALSE(MakeCallerLine(badSocket, 2400, clock)->Open());
  LineOptions badDevice;
  badDevice.kind = Kind::kDevice;
  badDevice.device = "/nonexistent/ttyS9";
  EXPECT_FALSE(MakeCallerLine(badDevice, 2400, clock)->Open());
}

}  // namespace
}  // namespace zvk::platform
