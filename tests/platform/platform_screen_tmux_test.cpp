// The renderer and keyboard on a real terminal: a demo program runs inside
// tmux, the test reads the pane back, presses a key and checks that the
// program ends with the terminal as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/support/helper_programs.h"
#include "platform/support/scratch_dir.h"
#include "platform/support/tmux_session.h"

namespace zvk::platform {
namespace {

using test::HaveTmux;
using test::TmuxSession;

struct Colours {
  int foreground = 39;  // SGR codes; 39 and 49 are the terminal's defaults
  int background = 49;
};

// The colours tmux's capture (-e) gives a cell: its SGR sequences are changes
// from the cell before, across rows too, so they are replayed from the start.
Colours ColoursAt(const std::string& capture, int column, int row) {
  Colours colours;
  int currentColumn = 1;
  int currentRow = 1;
  for (std::size_t i = 0; i < capture.size();) {
    if (capture.compare(i, 2, "\x1b[") == 0) {
      const std::size_t end = capture.find('m', i);
      const std::string parameters = capture.substr(i + 2, end - i - 2);
      std::size_t from = 0;
      while (from <= parameters.size()) {
        const std::size_t to = std::min(parameters.find(';', from), parameters.size());
        const int code = to > from ? std::stoi(parameters.substr(from, to - from)) : 0;
        if (code == 0) {
          colours = {};
        } else if ((code >= 30 && code <= 39) || (code >= 90 && code <= 97)) {
          colours.foreground = code;
        } else if ((code >= 40 && code <= 49) || (code >= 100 && code <= 107)) {
          colours.background = code;
        }
        from = to + 1;
      }
      i = end + 1;
      continue;
    }
    if (capture[i] == '\n') {
      ++currentRow;
      currentColumn = 1;
      ++i;
      continue;
    }
    if (currentRow == row && currentColumn == column) {
      return colours;
    }
    ++currentColumn;
    // Skip one UTF-8 character.
    ++i;
    while (i < capture.size() && (static_cast<unsigned char>(capture[i]) & 0xC0) == 0x80) {
      ++i;
    }
  }
  return colours;
}

TEST(ScreenTmuxTest, DemoDrawsGlyphsAndColoursAndRestoresTheTerminal) {
  if (!HaveTmux()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  test::ScratchDir dir;
  TmuxSession tmux(dir);
  const std::string script = "stty -g > '" + (dir / "before") + "'; '" +
                             test::HelperProgram("screen_demo") + "'; echo $? > '" +
                             (dir / "status") + "'; stty -g > '" + (dir / "after") +
                             "'; exec sleep 600";
  ASSERT_EQ(
      tmux.Tmux({"new-session", "-d", "-s", "demo", "-x", "80", "-y", "25", "sh", "-c", script})
          .status,
      0);
  ASSERT_TRUE(tmux.WaitForText("Press a key")) << tmux.Capture(false);
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "0");

  const std::string plain = tmux.Capture(false);
  EXPECT_NE(plain.find("\u2591\u2591\u2591\u2591"), std::string::npos);        // ░ background
  EXPECT_NE(plain.find("\u2588\u2580\u2580\u2580"), std::string::npos);        // █▀▀▀ frame
  EXPECT_NE(plain.find("\u258c  Screen demo"), std::string::npos);             // ▌
  EXPECT_NE(plain.find("\u2500\u2500\u2500\u2500\u2500"), std::string::npos);  // ─────
  EXPECT_NE(plain.find("\u2590\u2591\u2591"), std::string::npos);              // ▐ then shadow
  EXPECT_NE(plain.find("\u2588\u2584\u2584\u2584"), std::string::npos);        // █▄▄▄
  const std::string lastRow = plain.substr(plain.rfind('\n', plain.size() - 2) + 1);
  EXPECT_EQ(lastRow.find("\u2591"), 0u) << "the last row is drawn, nothing scrolled";

  const std::string coloured = tmux.Capture(true);
  struct Expected {
    int column, row;
    int foreground, background;
  };
  const Expected cells[] = {
      {1, 1, 37, 44},    // ░ light gray on blue
      {13, 6, 93, 40},   // yellow title
      {13, 7, 96, 40},   // light cyan line
      {13, 9, 91, 40},   // light red text
      {13, 10, 97, 41},  // white on red
      {10, 5, 34, 40},   // blue frame
      {50, 9, 90, 40},   // shadow: the shading in dark gray on black
      {12, 13, 90, 40},  // the shadow's bottom strip
      {11, 13, 37, 44},  // left of the shadow
      {52, 9, 37, 44},   // right of the shadow
  };
  for (const Expected& cell : cells) {
    SCOPED_TRACE(testing::Message() << "column " << cell.column << " row " << cell.row);
    const Colours colours = ColoursAt(coloured, cell.column, cell.row);
    EXPECT_EQ(colours.foreground, cell.foreground);
    EXPECT_EQ(colours.background, cell.background);
  }

  ASSERT_EQ(tmux.Tmux({"send-keys", "-t", "demo", "q"}).status, 0);
  ASSERT_TRUE(tmux.WaitForText("demo key 0x71")) << tmux.Capture(false);
  for (int i = 0; i < 500 && dir.Read("after").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(dir.Read("status"), "0\n");
  EXPECT_EQ(dir.Read("after"), dir.Read("before"));
  EXPECT_FALSE(dir.Read("before").empty());
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(tmux.Capture(false).find("\u2591"), std::string::npos);
}

}  // namespace
}  // namespace zvk::platform
