/*
 * Draws the SysOp's dialing screen with TextWindows calls at fixed coordinates, taking each part's
 * background and the text colour from the configured CallbackColors slots. Draw lays out the whole
 * screen once. After that, the attempt, progress, command and answer calls rewrite lines inside
 * the dial window's text area, and progressLine_ keeps the next free progress line between calls.
 * MessageBox and the redial box overlay rows 12 to 16.
 */
#include "door/verify/dialing_display.h"

#include <algorithm>
#include <string>

#include "console/windows.h"
#include "shared/text_helpers.h"

namespace zvk {
namespace {

using console::WinMakeAttr;

// CallbackColors: the backgrounds of the parts, and the text colour.
constexpr int kScreenColour = 1;
constexpr int kDialColour = 2;
constexpr int kHeaderColour = 3;
constexpr int kHelpColour = 4;
constexpr int kStatusColour = 5;
constexpr int kTextColour = 6;

constexpr int kBlack = 0;
constexpr int kDarkGray = 8;
constexpr int kLightGray = 7;
constexpr int kYellow = 14;
constexpr int kWhite = 15;
// Added to a background to get the frame colour, masked to 0-15 in FrameOn. For example,
// background 1 gives 9, and 9 gives 1.
constexpr int kBright = 8;

constexpr std::uint8_t kUpperHalf = 0xDF;
constexpr std::uint8_t kRule = 0xC4;
constexpr char kCountFiller = '\xB0';
constexpr int kCountWidth = 3;
// Slot of the door's colour table the redial count is shown in.
constexpr int kCountSlot = 2;

constexpr std::string_view kRedialText = "    Connection not established.  Delaying ";
constexpr std::string_view kRedialTail = " seconds before redial.";

// Keeps the low four bits, so any configured value maps into 0-15.
int Colour(std::uint16_t value) {
  return value & 0x0F;
}

std::uint8_t FrameOn(int background) {
  return WinMakeAttr((background + kBright) & 0x0F, background);
}

std::uint8_t Shadow() {
  return WinMakeAttr(kDarkGray, kBlack);
}

// A box with its shadow under it, filled with the text colour on background.
void ShadowedBox(console::TextWindows& windows, int top, int left, int height, int width,
                 int background, int text) {
  windows.WinDrawShadowedBox(top, left, height, width, FrameOn(background),
                             WinMakeAttr(text, background));
}

// The text where CenterText places it on an 80-column row (after 40 - length
// / 2 spaces), written without those spaces so that the frame at the row's
// start stays.
void WriteCentred(console::TextWindows& windows, int row, std::uint8_t attribute,
                  std::string_view text) {
  const std::string_view shown = text.substr(0, 78);
  // Column 41 minus half the length is CenterText's spaces plus one, clamped at 2 to stay off the
  // left frame. For example, a 30-character title starts at column 26.
  const int column = std::max(2, 41 - static_cast<int>(shown.size()) / 2);
  windows.WinWriteAt(row, column, attribute, shown);
}

}  // namespace

std::uint8_t DialingDisplay::TextAttribute() const {
  const ConfigRecord& config = door_.config;
  return WinMakeAttr(Colour(config.CallbackColors(kTextColour)),
                     Colour(config.CallbackColors(kDialColour)));
}

std::uint8_t DialingDisplay::HighlightAttribute() const {
  return WinMakeAttr(kYellow, Colour(door_.config.CallbackColors(kDialColour)));
}

void DialingDisplay::Draw(bool localCall) {
  console::TextWindows& windows = door_.io.windows;
  const ConfigRecord& config = door_.config;
  const int screen = Colour(config.CallbackColors(kScreenColour));
  const int header = Colour(config.CallbackColors(kHeaderColour));
  const int text = Colour(config.CallbackColors(kTextColour));
  const int dial = Colour(config.CallbackColors(kDialColour));

  // Row 5 under the four-row header gets upper-half blocks in black on the screen colour. Rows
  // 6-24 are then filled with the screen colour.
  windows.WinFillRow(5, 1, 1, 80, kUpperHalf, WinMakeAttr(kBlack, screen));
  windows.WinFillRow(6, 1, 19, 80, ' ', WinMakeAttr(text, screen));
  windows.WinDrawBox(1, 1, 4, 80, FrameOn(header), WinMakeAttr(text, header), true);
  WriteCentred(windows, 2, WinMakeAttr(text, header), config.BbsName() + " Call Back Verification");
  WriteCentred(windows, 3, WinMakeAttr(text, header),
               std::string(kProgramName) + " v" + kProgramVersion + " ");

  const int help = Colour(config.CallbackColors(kHelpColour));
  ShadowedBox(windows, 7, 58, 4, 20, help, text);
  windows.WinWriteAt(8, 62, WinMakeAttr(text, help), "ESC - Abort");

  const int status = Colour(config.CallbackColors(kStatusColour));
  ShadowedBox(windows, 18, 58, 3, 20, status, text);
  windows.WinWriteAt(19, 60, WinMakeAttr(text, status),
                     localCall ? "  Local Caller" : "   L-D Caller");

  windows.WinColorRect(25, 1, 1, 80, FrameOn(header));

  // The dial window covers rows 6-21 and columns 4-53, so its inside begins at row 7, column 5,
  // matching kTextTop and kTextLeft.
  ShadowedBox(windows, 6, 4, 16, 50, dial, text);
  windows.WinWriteAt(kTextTop, kTextLeft, TextAttribute(), " Sending:");
  windows.WinWriteAt(kTextTop + 1, kTextLeft, TextAttribute(), " Result :");
  windows.WinFillRow(kTextTop + 2, kTextLeft, 1, kTextWidth, kRule, FrameOn(dial));
}

void DialingDisplay::WriteField(int line, std::string_view text) {
  // The text is cut and padded to exactly 37 characters, so a shorter text fully overwrites the
  // previous one. It starts ten columns in, after the nine-character label.
  std::string field(text.substr(0, kFieldWidth));
  field.resize(kFieldWidth, ' ');
  door_.io.windows.WinWriteAt(kTextTop + line - 1, kTextLeft + 10, HighlightAttribute(), field);
}

void DialingDisplay::ShowCommand(std::string_view command) {
  WriteField(1, command);
  door_.io.windows.WinFillRow(kTextTop + 1, kTextLeft + 10, 1, kFieldWidth, ' ', TextAttribute());
}

void DialingDisplay::ShowAnswer(std::string_view answer) {
  WriteField(2, answer);
}

void DialingDisplay::ClearLines(int firstLine) {
  door_.io.windows.WinFillRow(kTextTop + firstLine - 1, kTextLeft, kTextLines - firstLine + 1,
                              kTextWidth, ' ', TextAttribute());
}

void DialingDisplay::StartAttempt(int number) {
  ClearLines(5);
  door_.io.windows.WinWriteAt(kTextTop + 3, kTextLeft, TextAttribute(),
                              "\xFE Attempt #" + IntToStr(number));
  progressLine_ = 6;
}

void DialingDisplay::Progress(std::string_view text) {
  if (progressLine_ > kTextLines) {
    ClearLines(6);
    progressLine_ = 6;
  }
  door_.io.windows.WinWriteAt(kTextTop + progressLine_ - 1, kTextLeft, TextAttribute(),
                              text.substr(0, kTextWidth));
  ++progressLine_;
}

void DialingDisplay::MessageBox(std::string_view text) {
  console::TextWindows& windows = door_.io.windows;
  // The shadow goes on first, one row down and two columns right, and the grey box is drawn over
  // it. The text is cut to the 72 columns inside the box.
  windows.WinColorRect(13, 6, 5, 74, Shadow());
  windows.WinDrawBox(12, 4, 5, 74, WinMakeAttr(kWhite, kLightGray), WinMakeAttr(kWhite, kLightGray),
                     true);
  windows.WinWriteAt(kMessageRow, kMessageColumn, WinMakeAttr(kWhite, kLightGray),
                     text.substr(0, 72));
}

void DialingDisplay::RedialBox() {
  MessageBox(kRedialText);
  // The count field follows the redial text directly; RedialBox and ShowRedialCount both compute
  // this column the same way.
  const int fieldColumn = kMessageColumn + static_cast<int>(kRedialText.size());
  door_.io.windows.WinWriteAt(kMessageRow, fieldColumn,
                              static_cast<std::uint8_t>(door_.caller.colourSlots[kCountSlot]),
                              std::string(kCountWidth, kCountFiller));
  door_.io.windows.WinWriteAt(kMessageRow, fieldColumn + kCountWidth,
                              WinMakeAttr(kWhite, kLightGray), kRedialTail);
}

void DialingDisplay::ShowRedialCount(int seconds) {
  std::string field = IntToStr(seconds);
  // Shorter numbers are padded with the filler, so 7 shows as 7░░. A longer number is cut to three
  // characters.
  field.resize(kCountWidth, kCountFiller);
  const int fieldColumn = kMessageColumn + static_cast<int>(kRedialText.size());
  door_.io.windows.WinWriteAt(kMessageRow, fieldColumn,
                              static_cast<std::uint8_t>(door_.caller.colourSlots[kCountSlot]),
                              field.substr(0, kCountWidth));
}

}  // namespace zvk
