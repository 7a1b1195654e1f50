// The SysOp's full-screen dialing display, drawn on the local screen only
// while the caller is disconnected and called back: a header box, the dial
// window with the command sent, the modem's answer and the progress lines of
// the current attempt, a help box, a status box, and message boxes over it
// all.
#pragma once

#include <string_view>

#include "door/startup/door_context.h"

namespace zvk {

class DialingDisplay {
 public:
  // Width of the command and answer fields on the dial window's first lines.
  static constexpr int kFieldWidth = 37;
  // Columns 5-52, rows 7-20 of the screen: the dial window's text area.
  static constexpr int kTextLeft = 5;
  static constexpr int kTextTop = 7;
  static constexpr int kTextWidth = 48;
  static constexpr int kTextLines = 14;
  // The message boxes' text line and first column.
  static constexpr int kMessageRow = 14;
  static constexpr int kMessageColumn = 5;

  explicit DialingDisplay(Door& door) : door_(door) {}

  // Draws the whole screen (the local window must be the whole screen); the
  // status box says whether the call is local.
  void Draw(bool localCall);
  // Dial window line 1: the command being sent, highlighted; line 2 blanked.
  void ShowCommand(std::string_view command);
  // Dial window line 2: the modem's answer, highlighted.
  void ShowAnswer(std::string_view answer);
  // Clears the progress area and writes "■ Attempt #n" on line 4; progress
  // lines follow from line 6.
  void StartAttempt(int number);
  // The next progress line, cut to the window's width.
  void Progress(std::string_view text);
  // A grey box over rows 12-16 with the text on its second inner line.
  void MessageBox(std::string_view text);
  // The redial box: the message with a three-character count field in it.
  void RedialBox();
  // The count field of the redial box: the number, then ░ up to 3 characters.
  void ShowRedialCount(int seconds);

 private:
  std::uint8_t TextAttribute() const;
  std::uint8_t HighlightAttribute() const;
  void WriteField(int line, std::string_view text);
  void ClearLines(int firstLine);

  Door& door_;
  int progressLine_ = 6;
};

}  // namespace zvk
