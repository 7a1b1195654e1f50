// ZARVIK: the door program. Builds the platform (clock, files, the caller's
// line, the SysOp's screen and keyboard) and runs the door on it.
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/line_operations.h"
#include "console/windows.h"
#include "door/screens/main_flow.h"
#include "door/startup/caller_line.h"
#include "door/startup/door_context.h"
#include "door/tools/sysop_modes.h"
#include "door/verify/verification.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/end_signals.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/line_options.h"
#include "platform/local_terminal.h"
#include "platform/program_end.h"
#include "platform/same_file.h"
#include "platform/screen.h"
#include "shared/io_error.h"
#include "shared/text_helpers.h"
#include "texting/text_sender.h"
#include "texting/text_settings.h"

namespace {

using namespace zvk;

std::string ProgramPath(const char* argv0) {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string(argv0);
}

bool LocalModeRequested(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments[0].size() >= 2 &&
         (arguments[0][0] == '/' || arguments[0][0] == '-') &&
         (arguments[0][1] == 'L' || arguments[0][1] == 'l');
}

// Standard error may be the caller's line itself (a BBS node's tty given as
// all three): what the door reports there once it has its caller is for the
// SysOp only.
bool StandardErrorIsTheCallersLine(bool callerOnStdio, const platform::LocalTerminal& terminal) {
  return callerOnStdio && !terminal.Claimed() &&
         (platform::SameFile(2, 0) || platform::SameFile(2, 1));
}

// Where the door tells why it ended, or nullptr for nowhere. Before the door
// is ready on its caller's line, a stop must be seen whoever started it: on
// the terminal it was started on when its screen was not drawn there, on
// standard error when standard output is no terminal (a socket BBS, inetd).
// Later, standard error unless that is the caller's line.
std::FILE* EndReportStream(const Door& door, bool callerOnStdio,
                           const platform::LocalTerminal& terminal) {
  if (!door.startup.complete) {
    const bool screenNotShown = callerOnStdio && !terminal.Claimed();
    return screenNotShown && ::isatty(1) ? stdout : stderr;
  }
  return StandardErrorIsTheCallersLine(callerOnStdio, terminal) ? nullptr : stderr;
}

// A terminal left in raw mode does not turn a line feed into a line end.
bool LineFeedEndsALine(std::FILE* stream) {
  termios settings{};
  return ::tcgetattr(::fileno(stream), &settings) != 0 ||
         ((settings.c_oflag & OPOST) != 0 && (settings.c_oflag & ONLCR) != 0);
}

void PrintLine(std::FILE* stream, const std::string& text) {
  std::fprintf(stream, "%s%s", text.c_str(), LineFeedEndsALine(stream) ? "\n" : "\r\n");
}

void ReportEnd(std::FILE* stream, const Door& door, const std::string& error) {
  if (!door.startup.complete) {
    for (const std::string& line : door.startup.lines) {
      PrintLine(stream, platform::Cp437ToUtf8(line));
    }
  }
  for (const std::string& lost : door.log.LostLines()) {
    PrintLine(stream, "ZARVIK: " + platform::Cp437ToUtf8(lost));
  }
  if (!error.empty()) {
    PrintLine(stream, error);
  }
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  platform::InstallEndSignals();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::unique_ptr<platform::Clock> clock = platform::MakeSystemClock();
  const platform::Environment environment = platform::Environment::FromProcess();
  const platform::FileSystem files = platform::FileSystem::FromEnvironment(environment);
  if (const std::optional<int> answered =
          RunSysOpMode(arguments, files, environment, ProgramPath(argv[0]))) {
    return *answered;
  }
  const platform::LineOptions lineOptions = platform::ParseLineOptions(arguments);

  // On standard input and output sits either the caller (the default line of
  // a native Linux door) or the SysOp (local mode, or a socket or device line).
  const bool callerOnStdio =
      lineOptions.kind == platform::LineOptions::Kind::kStdio && !LocalModeRequested(arguments);
  platform::Screen screen;
  platform::LocalTerminal terminal(screen, !callerOnStdio);
  platform::Keyboard keyboard(*clock, terminal.InputFd());
  CallerLine line;
  console::Console console(line, screen, keyboard, *clock);
  console::LineOperations lineOperations(line, console);
  console::TextWindows windows(screen, *clock, keyboard);
  console.SetBeforeWait([&terminal] { terminal.Refresh(); });

  DoorServices services{
      .clock = *clock,
      .files = files,
      .environment = environment,
      .screen = screen,
      .console = console,
      .line = lineOperations,
      .windows = windows,
      .childDescriptors =
          [&line] {
            const int descriptor = line.PollDescriptor();
            return descriptor >= 0 ? std::vector<int>{descriptor} : std::vector<int>{};
          },
      .beforeChild = [&terminal] { terminal.Release(); },
      .afterChild = [&terminal] { terminal.Take(); },
      .attachCallerLine =
          [&](const CallerValues& caller) {
            line.Attach(platform::MakeCallerLine(lineOptions, caller.lineRate, *clock));
            if (caller.lineRate == 0) {
              terminal.Claim();
              keyboard.UseTerminal(terminal.InputFd());
            }
          },
      .makeTextSender =
          [&clock](const texting::TextSettings& settings) {
            return texting::MakeTextSender(settings, *clock);
          },
  };

  terminal.Take();
  Door door(std::move(services));
  int exitCode = 0;
  std::string error;
  try {
    DoorMain(door, arguments, ProgramPath(argv[0]), CallbackVerification);
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
  } catch (const IoError& ioError) {
    exitCode = ioError.Number();
    error = std::string("ZARVIK: ") + ioError.what() + " (runtime error " +
            std::to_string(ioError.Number()) + ")";
  } catch (const std::exception& unexpected) {
    // Anything else is a fault of the program; the terminal and the files are
    // still put back in order on the way out.
    exitCode = 1;
    error = std::string("ZARVIK: internal error: ") + unexpected.what();
  }
  terminal.Refresh();
  terminal.Release();
  if (std::FILE* stream = EndReportStream(door, callerOnStdio, terminal)) {
    ReportEnd(stream, door, error);
  }
  return exitCode;
}
