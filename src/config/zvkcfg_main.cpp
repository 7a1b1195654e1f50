// ZVKCFG: the configuration utility. Builds the platform (clock, files, the
// SysOp's screen and keyboard) and runs the utility in the current directory.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "config/config_commands.h"
#include "config/config_session.h"
#include "config/utility.h"
#include "console/windows.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/end_signals.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/local_terminal.h"
#include "platform/program_end.h"
#include "platform/screen.h"
#include "shared/io_error.h"
#include "shared/program_options.h"

namespace {

using namespace zvk;

// The SysOp's keys, with the terminal brought up to date whenever the program
// looks for one. A terminal that has gone away ends the run without saving, and
// so does SIGTERM, SIGINT or SIGHUP (with 128 + the signal's number, as if the
// signal had ended it), once the program unwinds and puts the terminal back.
class TerminalKeys final : public platform::KeySource {
 public:
  TerminalKeys(platform::Keyboard& keyboard, platform::LocalTerminal& terminal,
               platform::Clock& clock)
      : keyboard_(keyboard), terminal_(terminal), clock_(clock) {}

  bool KeyPressed() override {
    EndOnSignal();
    terminal_.Refresh();
    const bool pressed = keyboard_.KeyPressed();
    if (!pressed && keyboard_.Closed()) {
      throw ProgramEnd{1};
    }
    return pressed;
  }
  std::uint8_t ReadKey() override {
    while (!KeyPressed()) {
      platform::InputSource* sources[] = {&keyboard_, &signals_};
      clock_.WaitForInput(sources, kIdleMillis);
    }
    return keyboard_.ReadKey();
  }
  bool InputReady() override {
    return keyboard_.InputReady() || keyboard_.Closed() || signals_.InputReady();
  }
  int PollDescriptor() const override { return keyboard_.PollDescriptor(); }

 private:
  static void EndOnSignal() {
    platform::EndIfStopSignalled();
    if (platform::HangUpSignalled()) {
      throw ProgramEnd{128 + SIGHUP};
    }
  }

  static constexpr platform::Millis kIdleMillis = 1000;
  platform::EndSignalSource signals_;
  platform::Keyboard& keyboard_;
  platform::LocalTerminal& terminal_;
  platform::Clock& clock_;
};

// The utility draws an 80x25 screen and reads the SysOp's keys: it needs a
// terminal at least that large on standard input and output.
bool TerminalUsable(const platform::LocalTerminal& terminal) {
  int rows = 0;
  int columns = 0;
  if (terminal.InputFd() < 0 || terminal.OutputFd() < 0) {
    std::fprintf(stderr, "ZVKCFG: needs a terminal on standard input and output\n");
    return false;
  }
  if (!platform::TerminalSize(terminal.OutputFd(), rows, columns) || rows < platform::kScreenRows ||
      columns < platform::kScreenColumns) {
    std::fprintf(stderr, "ZVKCFG: the terminal must be at least %dx%d (it is %dx%d)\n",
                 platform::kScreenColumns, platform::kScreenRows, columns, rows);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = AnswerStandardOptions(argc, argv, kConfigUtilityProgram)) {
    return *answered;
  }
  const platform::Environment environment = platform::Environment::FromProcess();
  const platform::FileSystem files = platform::FileSystem::FromEnvironment(environment);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!arguments.empty()) {
    return config::RunConfigCommand(arguments, files, environment, platform::CurrentDirectory(),
                                    std::cin, std::cout, std::cerr);
  }
  platform::InstallEndSignals();
  const std::unique_ptr<platform::Clock> clock = platform::MakeSystemClock();
  platform::Screen screen;
  platform::LocalTerminal terminal(screen, true);
  if (!TerminalUsable(terminal)) {
    return 1;
  }
  platform::Keyboard keyboard(*clock, terminal.InputFd());
  TerminalKeys keys(keyboard, terminal, *clock);
  console::TextWindows windows(screen, *clock, keys);
  ConfigRecord record;
  config::ConfigSession session(record, windows, keys, files, *clock);

  terminal.Take();
  int exitCode = 0;
  std::string error;
  try {
    config::RunConfigUtility(session, environment, platform::CurrentDirectory());
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
  } catch (const IoError& ioError) {
    exitCode = ioError.Number();
    error = std::string("ZVKCFG: ") + ioError.what() + " (runtime error " +
            std::to_string(ioError.Number()) + ")";
  } catch (const std::exception& unexpected) {
    exitCode = 1;
    error = std::string("ZVKCFG: internal error: ") + unexpected.what();
  }
  terminal.Refresh();
  terminal.Release();
  if (!session.farewell.empty()) {
    std::printf("%s\n", platform::Cp437ToUtf8(session.farewell).c_str());
  }
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
  }
  return exitCode;
}
