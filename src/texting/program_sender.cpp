/*
 * Runs the SysOp's command line as a child program for each text, with %NUMBER% and %TEXT% put
 * into its words, and judges the send by how the program ends. Send checks the input and the
 * program, makes a close-on-exec pipe and starts the child with its streams on /dev/null and that
 * pipe. WaitForEnd then gathers the output until the child ends or the time limit passes. Drain
 * and PrintedLines turn the gathered bytes into the line the result carries.
 */
#include "texting/program_sender.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/environment.h"
#include "platform/process.h"
#include "shared/text_helpers.h"

namespace zvk::texting {
namespace {

// What a program prints is kept up to this much; its first line is all the
// log gets.
constexpr std::size_t kOutputKept = 4096;
constexpr std::size_t kDetailLength = 200;
// How often the end of a program that closed its output is looked for.
constexpr platform::Millis kEndCheck = 50;

// Lets the clock's input wait watch the pipe's read end; InputReady polls with a zero timeout, so
// it never blocks.
class PipeSource final : public platform::InputSource {
 public:
  explicit PipeSource(int descriptor) : descriptor_(descriptor) {}
  bool InputReady() override {
    pollfd watched{descriptor_, POLLIN, 0};
    return poll(&watched, 1, 0) > 0;
  }
  int PollDescriptor() const override { return descriptor_; }

 private:
  int descriptor_;
};

// Owns one file descriptor and closes it when destroyed, so every early return in Send closes the
// pipe ends and /dev/null; -1 means none.
class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }
  int get() const { return descriptor_; }
  void Close() {
    if (descriptor_ >= 0) {
      close(descriptor_);
      descriptor_ = -1;
    }
  }

 private:
  int descriptor_;
};

// Reads what is there without blocking; true at the end of the output.
bool Drain(int descriptor, std::string& output) {
  char buffer[512];
  while (true) {
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got > 0) {
      // Bytes past kOutputKept are still read and thrown away, so a program that prints a lot
      // never stalls on a full pipe; with 4000 kept and 512 read, 96 are appended.
      const std::size_t room = kOutputKept - std::min(kOutputKept, output.size());
      output.append(buffer, std::min(room, static_cast<std::size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Zero bytes read is the end of output, once every write end is closed; a would-block or any
    // other error returns false, as the descriptor is non-blocking.
    return got == 0;
  }
}

// The lines the program printed that are not blank.
std::vector<std::string_view> PrintedLines(std::string_view output) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t end = std::min(output.find('\n', start), output.size());
    std::string_view line = output.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
      line.remove_suffix(1);
    }
    // Trailing CR and blanks are cut, and lines of only blanks and tabs are dropped; for "ok\r\n
    // \n" the result is just "ok".
    if (line.find_first_not_of(" \t") != std::string_view::npos) {
      lines.push_back(line);
    }
  }
  return lines;
}

// A line the program printed, made fit for the log: without the text or its
// code, cut short.
std::string ForTheLog(std::string_view printed, std::string_view text) {
  std::string line = WithoutText(printed, text);
  if (line.size() > kDetailLength) {
    line.resize(kDetailLength);
  }
  return line;
}

std::string WithOutput(std::string what, const std::string& line) {
  return line.empty() ? what : what + ": " + line;
}

class ProgramSender final : public TextSender {
 public:
  ProgramSender(std::string command_line, platform::Clock& clock)
      : commandLine_(std::move(command_line)), clock_(clock) {}

  SendResult Send(std::string_view international_digits, std::string_view text) override {
    if (std::string why = RefusedInput(international_digits, text); !why.empty()) {
      return {false, why};
    }
    const std::vector<std::string> words =
        ProgramArguments(commandLine_, international_digits, text);
    if (words.empty()) {
      return {false, "no program is set (TextProgram)"};
    }
    const platform::Environment environment = platform::Environment::FromProcess();
    if (!platform::FindOnPath(words[0], environment)) {
      return {false, "program not found: " + words[0]};
    }
    int ends[2];
    // Close-on-exec keeps other programs this process starts from holding a copy of the write end,
    // which would keep the pipe from ever reaching its end.
    if (pipe2(ends, O_CLOEXEC) != 0) {
      return {false, std::string("cannot make a pipe for the program: ") + std::strerror(errno)};
    }
    Descriptor reading(ends[0]);
    Descriptor writing(ends[1]);
    fcntl(reading.get(), F_SETFL, O_NONBLOCK);
    Descriptor nothing(open("/dev/null", O_RDONLY | O_CLOEXEC));

    platform::ChildProcess child;
    const std::vector<std::string> arguments(words.begin() + 1, words.end());
    // The child's input, output and error: input comes from /dev/null, while output and errors
    // both go into the one pipe.
    const platform::DosError error = child.StartWithStdio(
        words[0], arguments, environment, {nothing.get(), writing.get(), writing.get()});
    // The parent's copy of the write end is closed at once, even when the start failed; otherwise
    // Drain would never see the end of output after the child exits.
    writing.Close();
    if (error != platform::dos::kOk) {
      return {false, "cannot start " + words[0]};
    }
    std::string output;
    const std::optional<platform::ChildEnd> end = WaitForEnd(child, reading.get(), output);
    const std::vector<std::string_view> printed = PrintedLines(output);
    // A failure is told by the first line a program prints (its error); a
    // success by the last (gammu-smsd-inject's "Written message with ID").
    const std::string line = printed.empty() ? "" : ForTheLog(printed.front(), text);
    if (!end) {
      return {false,
              WithOutput(words[0] + " did not finish within 30 seconds and was stopped", line)};
    }
    if (end->signal != 0) {
      return {false,
              WithOutput(words[0] + " was ended by signal " + std::to_string(end->signal), line)};
    }
    if (end->exitStatus != 0) {
      return {false,
              WithOutput(words[0] + " ended with exit status " + std::to_string(end->exitStatus),
                         line)};
    }
    return {true, printed.empty() ? "" : ForTheLog(printed.back(), text)};
  }

 private:
  // The child's end, gathering what it prints meanwhile; nullopt when it
  // ran past the time limit (it is then killed).
  std::optional<platform::ChildEnd> WaitForEnd(platform::ChildProcess& child, int output_pipe,
                                               std::string& output) {
    PipeSource source(output_pipe);
    platform::InputSource* const sources[] = {&source};
    const platform::Millis deadline = clock_.Monotonic() + kProgramTimeLimit;
    bool outputEnded = false;
    while (true) {
      outputEnded = outputEnded || Drain(output_pipe, output);
      if (std::optional<platform::ChildEnd> end = child.EndIfOver()) {
        Drain(output_pipe, output);
        return end;
      }
      const platform::Millis remaining = deadline - clock_.Monotonic();
      if (remaining <= 0) {
        // Killed with SIGKILL and then waited for, so the child is reaped before the caller hears
        // of the timeout.
        child.Kill(SIGKILL);
        child.WaitForEnd();
        return std::nullopt;
      }
      if (outputEnded) {
        // At end of output the pipe reports itself readable at once on every wait, so a plain
        // sleep is used instead. Either way each turn lasts at most 50 ms, so the child's end is
        // seen soon after it happens.
        clock_.Sleep(std::min(remaining, kEndCheck));
      } else {
        clock_.WaitForInput(sources, std::min(remaining, kEndCheck));
      }
    }
  }

  std::string commandLine_;
  platform::Clock& clock_;
};

void ReplaceAll(std::string& word, std::string_view code, std::string_view value) {
  for (std::size_t at = word.find(code); at != std::string::npos;
       at = word.find(code, at + value.size())) {
    word.replace(at, code.size(), value);
  }
}

}  // namespace

std::vector<std::string> ProgramArguments(std::string_view command_line,
                                          std::string_view international_digits,
                                          std::string_view text) {
  std::vector<std::string> words = SplitCommandWords(command_line);
  for (std::string& word : words) {
    // %NUMBER% is replaced first, so a %NUMBER% written inside the text is left as typed.
    ReplaceAll(word, "%NUMBER%", international_digits);
    ReplaceAll(word, "%TEXT%", text);
  }
  return words;
}

std::unique_ptr<TextSender> MakeProgramSender(std::string command_line, platform::Clock& clock) {
  return std::make_unique<ProgramSender>(std::move(command_line), clock);
}

}  // namespace zvk::texting
