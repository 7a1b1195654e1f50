/*
 * Paints the title screen and the two information boxes drawn over it. DrawTitleScreen clears the
 * screen and lays it out top-down: decorated lines on rows 1 and 3 around the blank bar row 2,
 * shading on rows 4-23, a black band on rows 7-15 holding the logo, a caption on row 16 and a
 * half-block line on row 24. ShowInstallationNotice and ShowProgramInformation both use
 * InformationBox for rows 5-22 and wait through WaitForKeys. The notice saves the screen beneath
 * it and restores it afterwards; the program information leaves its box on screen.
 */
#include "config/title_screen.h"

#include <array>
#include <random>
#include <string>
#include <string_view>

#include "config/field_editors.h"
#include "config/menu_system.h"
#include "config/utility_lifecycle.h"

namespace zvk::config {

using console::kBlack;
using console::kBlue;
using console::kDarkGray;
using console::kLightBlue;
using console::kLightGray;
using console::kMagenta;
using console::kWhite;
using console::kYellow;
using console::WinMakeAttr;

namespace {

constexpr std::uint8_t kHorizontalLine = 0xC4;  // "─"
constexpr std::uint8_t kMediumShade = 0xB1;     // "▒"
constexpr std::uint8_t kUpperHalfBlock = 0xDF;  // "▀"
constexpr std::uint8_t kFullBlock = 0xDB;       // "█"
constexpr std::uint8_t kDarkShade = 0xB2;       // "▓"

// The product name in block letters: "#" a letter cell, "+" its shadow.
constexpr std::array<std::string_view, 7> kLogo = {
    "#######+  ###+   ######+  ##+   ##+ ######+ ##+   ##+",
    "+++++##+ ##+##+  ##+++##+ ##+   ##+ ++##+++ ##+  ##++",
    "    ##++##+++##+ ##+  ##+ ##+   ##+   ##+   ##+ ##++ ",
    "   ##++ #######+ ######++ ##+   ##+   ##+   #####++  ",
    "  ##++  ##++++##+##+##+++  ##+ ##++   ##+   ##+ ##+  ",
    " ##++   ##+   ##+##+ ##+    ####++    ##+   ##+  ##+ ",
    "#######+##+   ##+##+  ##+    ##++   ######+ ##+   ##+",
};
// The logo's width is taken from its first row and is used to centre it.
constexpr int kLogoWidth = static_cast<int>(kLogo[0].size());

// The logo with its top-left cell at (column, row); the letters are drawn in
// the pulsing colour, background cells are left alone.
void DrawLogo(ConfigSession& session, int column, int row) {
  // Space cells are skipped, so the black band behind the logo shows through between the letters.
  for (std::size_t line = 0; line < kLogo.size(); ++line) {
    for (int i = 0; i < kLogoWidth; ++i) {
      const char c = kLogo[line][static_cast<std::size_t>(i)];
      const int x = column + i;
      const int y = row + static_cast<int>(line);
      if (c == '#') {
        session.screen.SetCell(x, y, {kFullBlock, WinMakeAttr(kMagenta, kBlack)});
      } else if (c == '+') {
        session.screen.SetCell(x, y, {kDarkShade, WinMakeAttr(kDarkGray, kBlack)});
      }
    }
  }
}

// The colour is re-drawn only on even columns, so column 1 is Blue and columns 2-3, 4-5 and so on
// share one draw. A draw of 65-99 out of 1-99 (35 of 99 values) makes the pair LightBlue.
void DecoratedLine(ConfigSession& session, int row, std::minstd_rand& random) {
  std::uniform_int_distribution<int> percent(1, 99);
  int colour = kBlue;
  for (int column = 1; column <= platform::kScreenColumns; ++column) {
    if (column % 2 == 0) {
      colour = percent(random) > 64 ? kLightBlue : kBlue;
    }
    session.screen.SetCell(column, row, {kHorizontalLine, WinMakeAttr(colour, kBlack)});
  }
}

// Fills rows firstRow..lastRow inclusive, so rows 4..23 give 20 shaded rows.
void Shade(ConfigSession& session, int firstRow, int lastRow) {
  session.windows.WinFillRow(firstRow, 1, lastRow - firstRow + 1, platform::kScreenColumns,
                             kMediumShade, WinMakeAttr(kLightGray, kBlack));
}

std::string ProductAndVersion() {
  return std::string(kProgramName) + " v" + std::string(kProgramVersion);
}

// The scan code of an extended key is read and dropped, so its byte is never matched against
// accepted.
void WaitForKeys(ConfigSession& session, std::string_view accepted) {
  while (true) {
    session.windows.WinPulseWait();
    const std::uint8_t key = session.keys.ReadKey();
    if (key == 0) {
      session.keys.ReadKey();
    } else if (accepted.find(static_cast<char>(key)) != std::string_view::npos) {
      return;
    }
  }
}

// A framed window on rows 5-22, columns 6-75; the window becomes its inside,
// cleared in attribute.
void InformationBox(ConfigSession& session, std::uint8_t attribute) {
  DrawMenuBox(session, 5, 22, 6, 75);
  // Columns 7-74 and rows 6-21 are the box's inside, one cell within the frame on each side.
  session.screen.SetWindow({.left = 7, .top = 6, .right = 74, .bottom = 21});
  session.screen.SetTextAttribute(attribute);
  // Clearing fills the inside in attribute, so the text that follows starts at the window's
  // top-left.
  session.screen.ClearWindow();
}

// The import's paths too long for their fields, named so the SysOp can set
// them in System Paths rather than find them cut.
void ShowPathsNotImported(ConfigSession& session) {
  // Nothing is printed when every path was imported.
  if (session.pathsNotImported.empty()) {
    return;
  }
  std::string fields;
  for (const std::string& field : session.pathsNotImported) {
    // The first name gets a leading space and each later one a comma, so fields A and B give " A,
    // B".
    fields += (fields.empty() ? " " : ", ") + field;
  }
  platform::Screen& screen = session.screen;
  screen.NewLine();
  screen.SetTextAttribute(WinMakeAttr(kYellow, kBlack));
  screen.Write(" Too long to import from CONFIG.RA (fields hold 64 characters):");
  screen.NewLine();
  screen.Write(fields + " (System > System Paths)");
  screen.NewLine();
}

}  // namespace

void DrawTitleScreen(ConfigSession& session) {
  platform::Screen& screen = session.screen;
  screen.SetWindow({});
  screen.SetTextAttribute(WinMakeAttr(kLightGray, kBlack));
  screen.ClearWindow();
  // Seeding from the monotonic clock makes the decorated lines differ between runs.
  std::minstd_rand random(static_cast<std::minstd_rand::result_type>(session.clock.Monotonic()));
  DecoratedLine(session, 1, random);
  // Row 2 is left blank in White on Blue, the same colours MenuBar uses for that row.
  session.windows.WinFillRow(2, 1, 1, platform::kScreenColumns, ' ', WinMakeAttr(kWhite, kBlue));
  DecoratedLine(session, 3, random);
  Shade(session, 4, 23);
  // The picture's nine rows: the letters with a shaded row above and below.
  session.windows.WinFillRow(7, 1, 9, platform::kScreenColumns, ' ', WinMakeAttr(kBlack, kBlack));
  // The logo's top row is 8, so its seven rows fill 8-14 and rows 7 and 15 of the band stay black
  // above and below it.
  DrawLogo(session, (platform::kScreenColumns - kLogoWidth) / 2 + 1, 8);
  screen.SetTextAttribute(WinMakeAttr(kLightGray, kBlack));
  screen.GotoXY(23, 16);
  session.windows.WinWriteClassColored(" " + std::string(kProgramName) +
                                           "; Configuration Utility " +
                                           std::string(kProgramVersion) + " ",
                                       true);
  // Row 24 closes the shaded area with a line of upper half blocks.
  session.windows.WinFillRow(24, 1, 1, platform::kScreenColumns, kUpperHalfBlock,
                             WinMakeAttr(kBlue, kBlack));
  screen.SetTextAttribute(WinMakeAttr(kLightGray, kBlack));
  session.windows.WinHideCursor();
}

void ShowInstallationNotice(ConfigSession& session) {
  // The notice is drawn over the title screen, so the whole screen is kept here and put back at
  // the end.
  platform::ScreenImage saved{};
  session.windows.WinSaveScreen(saved);
  session.clock.WaitForInput({}, 1000);
  ListHelpLine(session, "Program Installation Information - Press ENTER to continue");
  InformationBox(session, WinMakeAttr(kWhite, kBlack));
  platform::Screen& screen = session.screen;
  screen.SetTextAttribute(WinMakeAttr(kYellow, kBlack));
  screen.Write("                 " + ProductAndVersion() + " Program Installation");
  screen.NewLine();
  screen.SetTextAttribute(WinMakeAttr(kWhite, kBlack));
  for (std::string_view line : {
           std::string_view(" Installing Zarvik is very simple, but if you have any problems,"),
           std::string_view(" please first refer to the documentation, and if problems persist,"),
           std::string_view(" feel free to contact a support BBS or the author (site information"),
           std::string_view(" found at the end of the documentation). "),
           std::string_view(""),
           std::string_view(" If you have not read the documentation, you may wish to. Zarvik"),
           std::string_view(" has many little features which may otherwise be easily overlooked."),
       }) {
    session.windows.WinWriteClassColored(line, false);
    screen.NewLine();
  }
  // The paths that were too long for their fields are listed under the notice text.
  ShowPathsNotImported(session);
  // Only Enter closes the notice.
  WaitForKeys(session, "\r");
  // The window is reset to the whole screen before the restore, so later output is not confined to
  // the box.
  screen.SetWindow({});
  session.windows.WinRestoreScreen(saved);
}

void ShowProgramInformation(ConfigSession& session) {
  ListHelpLine(session, ProductAndVersion());
  InformationBox(session, WinMakeAttr(kLightBlue, kBlack));
  // The inside is 68 columns wide starting at column 7, so 7 + (68 - width) / 2 centres the logo
  // within it.
  DrawLogo(session, 7 + (68 - kLogoWidth) / 2, 8);
  platform::Screen& screen = session.screen;
  screen.GotoXY(1, 12);
  session.windows.WinWriteClassColored(
      "       " + ProductAndVersion() + ", released as of Saturday January 20, 1996", false);
  // The window is reset, but the box is not cleared; the screen stays as drawn after the key.
  screen.SetWindow({});
  // Either Enter or Esc closes the information box.
  WaitForKeys(session, "\r\x1b");
}

}  // namespace zvk::config
