/*
 * Implements the console's opening, closing, output and line control: text goes to the local
 * screen while ConsoleLocalOutput is on, and to the caller's line only in remote mode, meaning
 * opened with a non-zero line rate. ConsoleOpen has to run before output, since most writers first
 * call NotOpened, which sets ConsoleError to 1 and skips the write. ConsoleState keeps the last
 * colours sent so that ConsoleSetFore and ConsoleSetBack can rebuild a whole attribute. Every
 * ending, orderly or on carrier loss, goes through ConsoleExit, which throws ProgramEnd instead of
 * returning.
 */
#include "console/console.h"

#include <array>
#include <string>

#include "platform/program_end.h"

namespace zvk::console {
namespace {

constexpr char kBell = '\a';
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kEsc = "\x1B[";
// The pause after opening the line, and the shorter one after draining it before it is closed,
// both in milliseconds.
constexpr platform::Millis kOpenPause = 1000;
constexpr platform::Millis kExitPause = 500;
// Attribute put back on the local screen at exit.
constexpr std::uint8_t kLightGray = 7;
constexpr std::uint8_t kLightRed = 12;

// ANSI codes by PC colour number: foregrounds as a full SGR prefix (reset,
// bold for the bright half), backgrounds as the 4x code.
constexpr std::array<std::string_view, 16> kForegroundCodes = {
    "0;30;", "0;34;", "0;32;", "0;36;", "0;31;", "0;35;", "0;33;", "0;",
    "1;30;", "1;34;", "1;32;", "1;36;", "1;31;", "1;35;", "1;33;", "1;37;"};
// Indexed by the 3-bit background (bits 4-6 of an attribute); the blink bit is handled separately
// as SGR 5.
constexpr std::array<std::string_view, 8> kBackgroundCodes = {"40", "44", "42", "46",
                                                              "41", "45", "43", "47"};

// A count of zero or less gives an empty string, so ConsoleBackspace(0) writes nothing.
std::string Repeated(std::string_view text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out.append(text);
  }
  return out;
}

}  // namespace

Console::Console(platform::Line& line, platform::Screen& screen, platform::KeySource& keyboard,
                 platform::Clock& clock)
    : line_(line), screen_(screen), keyboard_(keyboard), clock_(clock) {
  // Installs the handler at once, so a carrier loss before ConsoleStartup still ends the program.
  UseDefaultOnCarrierLost();
}

void Console::UseDefaultOnCarrierLost() {
  // Captures this, so the handler must not outlive the Console.
  onCarrierLost_ = [this] { DefaultOnCarrierLost(); };
}

void Console::DefaultOnCarrierLost() {
  // Cleared before ConsoleExit, so ConsoleExit skips draining and pausing on a line that is
  // already dead.
  state_.ConsoleOnline = false;
  screen_.SetTextAttribute(kLightRed);
  // Written to the screen directly, not through ConsoleWrite, because the caller can no longer
  // receive it.
  screen_.Write("\r\n* Lost Carrier!");
  screen_.NewLine();
  ConsoleExit(EndCause::kCarrierLost);
}

void Console::ConsoleStartup() {
  // Resets everything a previous open left behind, including a carrier-lost handler that a scope
  // may have installed.
  state_ = ConsoleState{};
  switches_ = ConsoleSwitches{};
  UseDefaultOnCarrierLost();
  // No DOS multitasker (DESQview, OS/2, Windows) can be present, and file
  // sharing needs no SHARE: the detection finds nothing.
  state_.ConsoleMultitasker = 0;
  state_.ConsoleDesqviewWindow = 0;
  state_.ConsoleShareLoaded = false;
}

void Console::ConsoleOpen(std::int32_t port, std::int32_t lineRate, std::int32_t timeLeft) {
  // A port below 1 is stored as 1.
  state_.ConsolePort = port < 1 ? 1 : port;
  state_.ConsoleBaud = lineRate;
  state_.ConsoleTimeLeft = timeLeft;
  // Minutes to a monotonic deadline: 30 minutes gives now + 1,800,000 ms, which EndIfTimeUpOrIdle
  // checks.
  sessionEnd_ = clock_.Monotonic() + platform::Millis{timeLeft} * 60'000;
  state_.ConsoleOnline = true;
  state_.ConsoleOpened = true;
  state_.ConsoleError = 0;
  // Local mode (line rate 0) never touches the line, and local bells stay on.
  if (lineRate != 0) {
    state_.ConsoleLocalBell = false;
    if (!line_.Open()) {
      // The console still counts as opened and online, so writes go on locally and Remote() still
      // holds.
      state_.ConsoleError = 2;
    }
    Pause(kOpenPause);
  }
  // The cursor is read before SetWindow and put back afterwards, so it keeps its position across
  // the window reset.
  const int column = screen_.CursorColumn();
  const int row = screen_.CursorRow();
  screen_.SetWindow({});
  screen_.SetCursorPosition(column, row);
}

void Console::ConsoleExit(EndCause cause) {
  // Only a remote session that is still online has pending output worth draining.
  if (Remote() && state_.ConsoleOnline) {
    line_.Drain();
    Pause(kExitPause);
    line_.Close();
  }
  screen_.SetTextAttribute(kLightGray);
  // Unwinds to whoever catches ProgramEnd, so scope guards such as ScopedSwitches restore their
  // state on the way.
  throw ProgramEnd{0, cause};
}

bool Console::NotOpened() {
  if (state_.ConsoleOpened) {
    return false;
  }
  // A failed check also leaves error 1 behind for the caller to inspect.
  state_.ConsoleError = 1;
  return true;
}

void Console::SendRemote(std::string_view text) {
  if (Remote()) {
    line_.Transmit(text);
  }
}

// Local output of plain text; bells sound only while the local bell is on.
void Console::WriteLocal(std::string_view text) {
  // While the local bell is off (remote mode), bells are removed from the local copy only; the
  // caller still gets them through SendRemote.
  if (state_.ConsoleLocalBell || text.find(kBell) == std::string_view::npos) {
    screen_.Write(text);
    return;
  }
  std::string quiet(text);
  std::erase(quiet, kBell);
  screen_.Write(quiet);
}

void Console::ConsoleWrite(std::string_view text) {
  if (NotOpened()) {
    return;
  }
  if (switches_.ConsoleLocalOutput) {
    WriteLocal(text);
  }
  SendRemote(text);
}

void Console::ConsoleWriteLn(std::string_view text, int lineEnds) {
  // Text first, then lineEnds line ends: a local NewLine and a remote CR LF for each; 0 writes
  // only the text.
  ConsoleWrite(text);
  for (int i = 0; i < lineEnds; ++i) {
    if (switches_.ConsoleLocalOutput) {
      screen_.NewLine();
    }
    SendRemote(kLineEnd);
  }
}

void Console::ConsoleWriteRemote(std::string_view text) {
  const bool local = switches_.ConsoleLocalOutput;
  // Local output is switched off for the duration of one write and then restored to whatever it
  // was.
  switches_.ConsoleLocalOutput = false;
  ConsoleWrite(text);
  switches_.ConsoleLocalOutput = local;
}

void Console::ConsoleWriteLnRemote(std::string_view text, int lineEnds) {
  const bool local = switches_.ConsoleLocalOutput;
  switches_.ConsoleLocalOutput = false;
  ConsoleWriteLn(text, lineEnds);
  switches_.ConsoleLocalOutput = local;
}

void Console::ConsoleWriteAnsi(std::string_view text, int lineEnds) {
  if (NotOpened()) {
    return;
  }
  if (switches_.ConsoleLocalOutput) {
    // Locally the sequences are interpreted; the caller receives the raw text and the line ends in
    // a second transmit.
    RenderAnsi(text);
  }
  SendRemote(text);
  SendRemote(Repeated(kLineEnd, lineEnds));
  for (int i = 0; i < lineEnds && switches_.ConsoleLocalOutput; ++i) {
    screen_.NewLine();
  }
}

void Console::ConsoleBackspace(int count) {
  // Back, blank, back again: count 3 sends three backspaces, three spaces and three backspaces,
  // erasing three characters and leaving the cursor where they began.
  ConsoleWrite(Repeated("\b", count) + Repeated(" ", count) + Repeated("\b", count));
}

void Console::ConsoleClearScreen() {
  if (NotOpened()) {
    return;
  }
  // Clears the local window even in local mode; only the remote sequence depends on Remote().
  screen_.ClearWindow();
  // ANSI.SYS homed the cursor on ESC[2J; today's terminals need ESC[H too.
  SendRemote("\x1B[2J\x1B[H");
}

void Console::ConsoleClearEol() {
  if (NotOpened()) {
    return;
  }
  SendRemote("\x1B[K");
  screen_.ClearToEndOfLine();
}

void Console::ConsoleGotoXY(int x, int y) {
  if (NotOpened()) {
    return;
  }
  // ANSI takes the row first, so ConsoleGotoXY(10, 5) sends ESC[5;10H.
  SendRemote(std::string(kEsc) + std::to_string(y) + ";" + std::to_string(x) + "H");
  screen_.GotoXY(x, y);
}

void Console::ConsoleSetColor(std::uint8_t attribute) {
  if (NotOpened()) {
    return;
  }
  std::string sequence(kEsc);
  // SGR 5 stays set under colour codes, so leaving a blinking colour needs a reset first.
  if (state_.ConsoleBlink) {
    sequence += "0;";
  }
  // Attribute layout: bits 0-3 foreground, 4-6 background, 7 blink; 0x1E gives foreground 14 and
  // background 1, so ESC[1;33;44m.
  const bool blink = (attribute & 0x80) != 0;
  state_.ConsoleBlink = blink;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  // The foreground part is skipped when unchanged; while blinking, ConsoleLastFore carries +128,
  // so the next comparison differs and the foreground is sent again.
  if (foreground != state_.ConsoleLastFore) {
    sequence += kForegroundCodes[foreground];
  }
  sequence += kBackgroundCodes[background];
  if (blink) {
    sequence += ";5";
  }
  sequence += "m";
  // The sequence goes only to the caller; the local screen takes the attribute directly.
  ConsoleWriteLnRemote(sequence, 0);
  state_.ConsoleLastFore = static_cast<std::uint8_t>(foreground + (blink ? 128 : 0));
  state_.ConsoleLastBack = static_cast<std::uint8_t>(background);
  screen_.SetTextAttribute(attribute);
}

void Console::ConsoleSetFore(int foreground) {
  // Keeps the last background: background 1 with foreground 14 gives 1*16 + 14 = 30 (0x1E).
  ConsoleSetColor(static_cast<std::uint8_t>(state_.ConsoleLastBack * 16 + foreground));
}

void Console::ConsoleSetBack(int background) {
  // ConsoleLastFore may include 128, which carries the blink bit into bit 7 of the new attribute.
  ConsoleSetColor(static_cast<std::uint8_t>(background * 16 + state_.ConsoleLastFore));
}

void Console::ConsoleFlushInput() {
  // Local keys typed ahead are read and dropped, whatever ConsoleLocalKeyboard says.
  while (keyboard_.KeyPressed()) {
    keyboard_.ReadKey();
  }
  if (Remote()) {
    line_.PurgeInput();
  }
}

void Console::ConsoleFlushOutput() {
  if (Remote()) {
    line_.Drain();
  }
}

void Console::ConsoleClearLine() {
  if (Remote()) {
    // Flushed before the purges, so what the door has written goes out and only what is still left
    // over is dropped.
    line_.Flush();
    line_.PurgeOutput();
    line_.PurgeInput();
  }
}

void Console::ConsoleSetDtr(bool raised) {
  if (Remote()) {
    line_.SetDtr(raised);
  }
}

}  // namespace zvk::console
