#include "platform/terminal_renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>

#include "platform/cp437.h"

namespace zvk::platform {
namespace {

// A terminal emulator fed with the renderer's output: what the SysOp would see.
class VirtualTerminal {
 public:
  VirtualTerminal() : vt_(vterm_new(kScreenRows, kScreenColumns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    callbacks_.settermprop = &VirtualTerminal::SetTermProp;
    callbacks_.bell = &VirtualTerminal::Bell;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~VirtualTerminal() { vterm_free(vt_); }
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  VTermScreenCell CellAt(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  char32_t CharAt(int column, int row) const { return CellAt(column, row).chars[0]; }
  static int Index(const VTermColor& colour) {
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
  }
  int ForegroundAt(int column, int row) const { return Index(CellAt(column, row).fg); }
  // A cell's direct colour; {-1, -1, -1} for an indexed one.
  std::array<int, 3> RgbAt(int column, int row, bool background) const {
    const VTermScreenCell cell = CellAt(column, row);
    const VTermColor& colour = background ? cell.bg : cell.fg;
    if (!VTERM_COLOR_IS_RGB(&colour)) {
      return {-1, -1, -1};
    }
    return {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
  }
  int BackgroundAt(int column, int row) const { return Index(CellAt(column, row).bg); }
  bool BlinkAt(int column, int row) const { return CellAt(column, row).attrs.blink != 0; }

  std::pair<int, int> Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col + 1, pos.row + 1};
  }
  bool cursorVisible = true;
  int cursorShape = 0;
  int bells = 0;

 private:
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VirtualTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      self->cursorVisible = value->boolean != 0;
    } else if (prop == VTERM_PROP_CURSORSHAPE) {
      self->cursorShape = value->number;
    }
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<VirtualTerminal*>(user)->bells;
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
};

// The renderer writing into a pipe, and a terminal fed from the other end.
class RendererTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(pipe_, O_NONBLOCK), 0);
    UseColourDepth(ColourDepth::kAnsi16);
  }
  void UseColourDepth(ColourDepth depth) {
    renderer_ = std::make_unique<TerminalRenderer>(screen_, pipe_[1], clock_, depth);
  }
  void TearDown() override {
    renderer_.reset();
    close(pipe_[0]);
    close(pipe_[1]);
  }
  // Everything the renderer has written so far.
  std::string Written() {
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_[0], buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }
  // Refreshes and shows the result on the virtual terminal; returns the bytes.
  std::string Show() {
    renderer_->Refresh();
    std::string bytes = Written();
    terminal_.Feed(bytes);
    return bytes;
  }

  Screen screen_;
  FakeClock clock_;
  VirtualTerminal terminal_;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<TerminalRenderer> renderer_;
};

TEST_F(RendererTest, EveryByteIsShownAsItsScreenGlyphNeverAsAControl) {
  for (int byte = 0; byte < 256; ++byte) {
    screen_.SetCell(1 + byte % 64, 1 + byte / 64, {static_cast<std::uint8_t>(byte), 0x07});
  }
  renderer_->Enter();
  const std::string bytes = Show();
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char32_t shown = terminal_.CharAt(1 + byte % 64, 1 + byte / 64);
    EXPECT_EQ(shown, byte == 0 ? U' ' : Cp437ScreenGlyph(static_cast<std::uint8_t>(byte)));
  }
  // Nothing but our own escape sequences: no control byte other than ESC.
  for (unsigned char c : bytes) {
    EXPECT_TRUE(c >= 0x20 || c == 0x1B) << static_cast<int>(c);
  }
}

TEST_F(RendererTest, BoxDrawingAndShadingArriveAsUtf8) {
  screen_.SetCell(1, 1, {0xC4, 0x07});    // ─
  screen_.SetCell(2, 1, {0xB0, 0x07});    // ░
  screen_.SetCell(3, 1, {0xDB, 0x07});    // █
  screen_.SetCell(80, 25, {0xDF, 0x07});  // ▀ in the last cell, no scrolling
  renderer_->Enter();
  const std::string bytes = Show();
  EXPECT_NE(bytes.find("\u2500\u2591\u2588"), std::string::npos);
  EXPECT_EQ(terminal_.CharAt(1, 1), U'\u2500');
  EXPECT_EQ(terminal_.CharAt(2, 1), U'\u2591');
  EXPECT_EQ(terminal_.CharAt(3, 1), U'\u2588');
  EXPECT_EQ(terminal_.CharAt(80, 25), U'\u2580');
  EXPECT_EQ(terminal_.CharAt(1, 2), U' ');
}

TEST_F(RendererTest, PcColoursBecomeTerminalColours) {
  // Terminal palette indexes: PC blue 1 is ANSI 4, PC yellow 14 is ANSI 11.
  struct Case {
    std::uint8_t attribute;
    bool blinkMode;
    int foreground, background;
    bool blink;
  };
  const Case cases[] = {
      {0x07, true, 7, 0, false},   {0x1E, true, 11, 4, false},  {0x4F, true, 15, 1, false},
      {0x08, true, 8, 0, false},   {0x62, true, 2, 3, false},   {0x9C, true, 9, 4, true},
      {0x9C, false, 9, 12, false}, {0xF0, false, 0, 15, false}, {0xE5, true, 5, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.attribute} << " blink " << c.blinkMode);
    screen_.SetBlinkMode(c.blinkMode);
    screen_.SetCell(10, 10, {'x', c.attribute});
    renderer_->Enter();
    Show();
    EXPECT_EQ(terminal_.ForegroundAt(10, 10), c.foreground);
    EXPECT_EQ(terminal_.BackgroundAt(10, 10), c.background);
    EXPECT_EQ(terminal_.BlinkAt(10, 10), c.blink);
    renderer_->Leave();
  }
}

TEST_F(RendererTest, SecondRefreshSendsOnlyTheChangedCells) {
  screen_.SetTextAttribute(0x1F);
  screen_.ClearWindow();
  screen_.Write("Hello");
  renderer_->Enter();
  const std::string first = Show();
  EXPECT_GT(first.size(), 2000u);

  EXPECT_EQ(Show(), "");  // nothing changed, nothing sent

  screen_.SetCell(40, 12, {0xB0, 0x4E});
  const std::string second = Show();
  EXPECT_LT(second.size(), 60u);
  EXPECT_NE(second.find("\x1b[12;40H"), std::string::npos);
  EXPECT_EQ(second.find("Hello"), std::string::npos);
  EXPECT_EQ(terminal_.CharAt(40, 12), U'\u2591');
  EXPECT_EQ(terminal_.ForegroundAt(40, 12), 11);
  EXPECT_EQ(terminal_.BackgroundAt(40, 12), 1);
  EXPECT_EQ(terminal_.CharAt(1, 1), U'H');
  EXPECT_EQ(terminal_.BackgroundAt(1, 1), 4);

  // A run of changes in one row goes out as one positioned run.
  screen_.GotoXY(1, 1);
  screen_.Write("ABCDE");
  const std::string third = Show();
  EXPECT_NE(third.find("\x1b[1;1H\x1b[0;97;44mABCDE"), std::string::npos);
  EXPECT_EQ(terminal_.CharAt(5, 1), U'E');
}

TEST_F(RendererTest, CursorFollowsTheScreenAndItsShape) {
  renderer_->Enter();
  screen_.GotoXY(17, 9);
  Show();
  EXPECT_EQ(terminal_.Cursor(), (std::pair{17, 9}));
  EXPECT_TRUE(terminal_.cursorVisible);
  EXPECT_EQ(terminal_.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);

  screen_.SetCursorShape({0, 7});
  Show();
  EXPECT_EQ(terminal_.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);

  screen_.SetCursorShape({0x20, 7});
  Show();
  EXPECT_FALSE(terminal_.cursorVisible);

  screen_.SetCursorShape({6, 7});
  screen_.Write("ab");
  Show();
  EXPECT_TRUE(terminal_.cursorVisible);
  EXPECT_EQ(terminal_.Cursor(), (std::pair{19, 9}));
}

TEST_F(RendererTest, BellRingsOncePerRefresh) {
  renderer_->Enter();
  Show();
  screen_.Write("\a\a");
  Show();
  EXPECT_EQ(terminal_.bells, 1);
  EXPECT_EQ(terminal_.CharAt(1, 1), U' ');
}

// A changed palette entry (the utility's pulse) redraws the cells that use it
// in a direct colour; the terminal's own palette is never changed.
TEST_F(RendererTest, PaletteChangesRedrawTheirCellsInDirectColour) {
  UseColourDepth(ColourDepth::kDirect24);
  screen_.SetBlinkMode(false);
  screen_.SetTextAttribute(0x5F);  // white on magenta
  screen_.Write("M");
  screen_.SetTextAttribute(0x15);  // magenta on blue
  screen_.Write("m");
  screen_.SetTextAttribute(0x07);
  screen_.Write("x");
  renderer_->Enter();
  Show();
  EXPECT_EQ(terminal_.BackgroundAt(1, 1), 5);

  clock_.Advance(TerminalRenderer::kPaletteInterval);
  screen_.SetPalette(5, {60, 0, 20});
  const std::string pulsed = Show();
  EXPECT_EQ(terminal_.RgbAt(1, 1, true), (std::array<int, 3>{242, 0, 80}));
  EXPECT_EQ(terminal_.RgbAt(2, 1, false), (std::array<int, 3>{242, 0, 80}));
  EXPECT_EQ(pulsed.find("x"), std::string::npos);  // cells without colour 5 stay
  EXPECT_EQ(pulsed.find("\x1b]"), std::string::npos);

  screen_.SetPalette(5, DefaultPaletteEntry(5));
  clock_.Advance(TerminalRenderer::kPaletteInterval);
  Show();
  EXPECT_EQ(terminal_.BackgroundAt(1, 1), 5);
  EXPECT_EQ(terminal_.ForegroundAt(2, 1), 5);
  renderer_->Leave();
  EXPECT_EQ(Written().find("\x1b]"), std::string::npos);
}

// Without 24-bit colour a changed palette entry keeps its 16-colour form:
// the pulse stands still and costs no bytes.
TEST_F(RendererTest, SixteenColourTerminalShowsNoPaletteChanges) {
  screen_.SetTextAttribute(0x05);  // magenta on black
  screen_.Write("logo");
  renderer_->Enter();
  Show();
  for (std::uint8_t step = 1; step <= 20; ++step) {
    clock_.Advance(55);
    screen_.SetPalette(5, {step, 0, static_cast<std::uint8_t>(40 - step)});
    EXPECT_EQ(Show(), "");
  }
  EXPECT_EQ(terminal_.ForegroundAt(1, 1), 5);
  // A cell drawn while the entry is changed still gets the 16-colour form.
  screen_.SetCell(10, 1, {'x', 0x05});
  const std::string drawn = Show();
  EXPECT_EQ(drawn.find("38;2;"), std::string::npos) << drawn;
  EXPECT_EQ(terminal_.ForegroundAt(10, 1), 5);
}

// A pulse stepping every 27 ms reaches a 24-bit terminal at most every
// kPaletteInterval, and its last step always arrives.
TEST_F(RendererTest, PaletteRepaintsAreLimitedToTenASecond) {
  UseColourDepth(ColourDepth::kDirect24);
  screen_.SetTextAttribute(0x05);
  screen_.Write("logo");
  renderer_->Enter();
  Show();
  int repaints = 0;
  Rgb last;
  for (int step = 1; step <= 37; ++step) {  // one simulated second
    clock_.Advance(27);
    last = {static_cast<std::uint8_t>(step), 0, static_cast<std::uint8_t>(40 - step)};
    screen_.SetPalette(5, last);
    if (!Show().empty()) {
      ++repaints;
    }
  }
  EXPECT_LE(repaints, 10);
  EXPECT_GE(repaints, 9);
  clock_.Advance(TerminalRenderer::kPaletteInterval);
  EXPECT_NE(Show(), "");  // the step held back is shown now
  EXPECT_EQ(terminal_.RgbAt(1, 1, false),
            (std::array<int, 3>{last.red * 255 / 63, 0, last.blue * 255 / 63}));
  EXPECT_EQ(Show(), "");
}

// After a resize, a stop or Ctrl-L the terminal may show anything: Redraw
// clears it and the next refresh sends every cell and the cursor again.
TEST_F(RendererTest, RedrawSendsTheWholeScreenAgain) {
  screen_.SetTextAttribute(0x1E);
  screen_.ClearWindow();
  screen_.Write("Menu");
  screen_.SetCursorShape({6, 7});
  renderer_->Enter();
  Show();
  terminal_.Feed("\x1b[0m\x1b[2J\x1b[?25lgarbage");  // what a resize may leave
  EXPECT_EQ(Show(), "");                             // the model has not changed
  renderer_->Redraw();
  const std::string redrawn = Show();
  EXPECT_GT(redrawn.size(), 2000u);
  EXPECT_EQ(terminal_.CharAt(1, 1), U'M');
  EXPECT_EQ(terminal_.CharAt(80, 25), U' ');
  EXPECT_EQ(terminal_.BackgroundAt(80, 25), 4);
  EXPECT_TRUE(terminal_.cursorVisible);
  EXPECT_EQ(terminal_.Cursor(), (std::pair{5, 1}));
  renderer_->Leave();
  renderer_->Redraw();  // nothing to draw on once left
  EXPECT_EQ(Written().find("\x1b[?1049h"), std::string::npos);
}

TEST(ColourDepthTest, TwentyFourBitColourOnlyWhereTheTerminalSaysSo) {
  struct Case {
    const char* colourTerm;  // nullptr: unset
    const char* term;
    ColourDepth depth;
  };
  const Case cases[] = {
      {nullptr, "xterm-256color", ColourDepth::kAnsi16},
      {"truecolor", "xterm-256color", ColourDepth::kDirect24},
      {"24bit", "screen", ColourDepth::kDirect24},
      {"TrueColor", "tmux-256color", ColourDepth::kDirect24},
      {"yes", "xterm", ColourDepth::kAnsi16},
      {nullptr, "xterm-direct", ColourDepth::kDirect24},
      {nullptr, "linux", ColourDepth::kAnsi16},
      {nullptr, nullptr, ColourDepth::kAnsi16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.colourTerm ? c.colourTerm : "-") << " " << (c.term ? c.term : "-"));
    Environment environment;
    if (c.colourTerm != nullptr) {
      environment.Set("COLORTERM", c.colourTerm);
    }
    if (c.term != nullptr) {
      environment.Set("TERM", c.term);
    }
    EXPECT_EQ(ColourDepthOf(environment), c.depth);
  }
}

TEST_F(RendererTest, EnterAndLeaveRestoreTheTerminal) {
  EXPECT_EQ(Show(), "");  // nothing is drawn before Enter
  renderer_->Enter();
  const std::string entered = Written();
  EXPECT_NE(entered.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(entered.find("\x1b[?25l"), std::string::npos);
  Show();
  renderer_->Leave();
  const std::string left = Written();
  EXPECT_NE(left.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(left.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(left.find("\x1b[?7h"), std::string::npos);
  EXPECT_NE(left.rfind("\x1b[?1049l"), std::string::npos);
  renderer_->Leave();
  EXPECT_EQ(Written(), "");

  // Entering again redraws everything.
  screen_.Write("again");
  renderer_->Enter();
  terminal_.Feed(Written());
  Show();
  EXPECT_EQ(terminal_.CharAt(1, 1), U'a');
}

TEST_F(RendererTest, DestructionLeavesTheAlternateScreen) {
  renderer_->Enter();
  Show();
  renderer_.reset();
  EXPECT_NE(Written().find("\x1b[?1049l"), std::string::npos);
}

}  // namespace
}  // namespace zvk::platform
