// The real ZVKCFG program in a terminal (tmux): the first run, every menu, the
// editors, both ways out, the save prompt, the terminal checks and signals;
// then the door reading what the utility wrote.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/support/scratch_dir.h"
#include "platform/support/tmux_session.h"
#include "shared/config_record.h"

namespace zvk {
namespace {

// Runs the built ZVKCFG and ZARVIK programs as separate processes and checks them from outside. A
// tmux pane serves the full-screen menus, a shell without a terminal serves the --set and --get
// modes, and fork and exec serve the kill test. UtilityInTmux wraps the pane's shell so that the
// shell's pid, the utility's exit code and the terminal settings it leaves each land in a file of
// the scratch directory, which WaitForLine and TerminalSettings poll. Tests compare the bytes on
// disk with a ConfigRecord built by hand, applying to it the same edits typed on screen. Signal
// tests find the utility as the shell's child with pgrep and read its state from /proc.
std::string UtilityProgram() {
  return std::string(ZVK_BINARY_DIR) + "/ZVKCFG";
}

std::string DoorProgram() {
  return std::string(ZVK_BINARY_DIR) + "/ZARVIK";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The record's whole image as a string, so it compares byte for byte with what ReadFile returns.
std::string Bytes(const ConfigRecord& record) {
  const auto data = record.Image().Data();
  return std::string(data.begin(), data.end());
}

// Polls until path exists and holds a whole line; its content.
std::string WaitForLine(const std::string& path) {
  // A trailing newline shows the shell's echo finished writing, so an empty or partial file keeps
  // polling. After 500 tries of 20 ms, ten seconds, it gives up with an empty string, which fails
  // every comparison with a status line.
  for (int i = 0; i < 500; ++i) {
    const std::string content = ReadFile(path);
    if (content.ends_with("\n")) {
      return content;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

// The utility in a tmux pane, started in directory; its exit code goes to the
// file "status" of the scratch directory and the terminal settings it leaves
// to "stty" once it has ended.
class UtilityInTmux {
 public:
  // before is pasted into the shell line as it is, so it must end with "; " as every caller's text
  // does.
  UtilityInTmux(const test::ScratchDir& scratch, const std::string& directory,
                const std::string& before = "")
      : scratch_(scratch), tmux_(scratch) {
    // The chain is cd, the optional prefix, the shell's pid into pid, the utility with RA removed,
    // its status into status, then stty -a into stty. exec sleep keeps the pane open so its screen
    // and alternate-screen flag can still be read after the utility ends. started_ only reports
    // whether the session started, not whether the program did.
    started_ =
        tmux_.Start("cd '" + directory + "' && " + before + "echo $$ > '" + (scratch / "pid") +
                    "'; env -u RA '" + UtilityProgram() + "'; echo $? > '" + (scratch / "status") +
                    "'; stty -a > '" + (scratch / "stty") + "'; exec sleep 600");
  }

  bool Started() const { return started_; }
  test::TmuxSession& Tmux() { return tmux_; }
  std::string Screen() const { return tmux_.Capture(false); }
  // Sends keys, then waits until the pane shows text.
  bool Step(const std::vector<std::string>& keys, const std::string& text) {
    // False if the keys cannot be sent, and the wait is then skipped.
    return tmux_.SendKeys(keys) && tmux_.WaitForText(text);
  }
  std::string ExitStatus() const { return WaitForLine(scratch_ / "status"); }
  std::string TerminalSettings() const {
    // stty runs only after status is written, so this waits for status first and then for a
    // non-empty stty file. After ten more seconds the file is read whatever it holds.
    WaitForLine(scratch_ / "status");
    for (int i = 0; i < 500 && ReadFile(scratch_ / "stty").empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ReadFile(scratch_ / "stty");
  }

 private:
  // Held by reference: the scratch directory must outlive this object, as it does when both are
  // locals of the same test.
  const test::ScratchDir& scratch_;
  test::TmuxSession tmux_;
  bool started_ = false;
};

// ZVKCFG run with arguments in directory, without a terminal; output holds
// what it wrote on standard output and error.
test::CommandResult RunUtility(const std::string& directory, const std::string& arguments) {
  // 2>&1 folds standard error into output. arguments reach the shell unquoted, so a value with
  // spaces needs its own quotes, as the --set test writes them.
  return test::RunCommand(
      {"sh", "-c",
       "cd '" + directory + "' && env -u RA '" + UtilityProgram() + "' " + arguments + " 2>&1"});
}

class UtilityEndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveTmux()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
  test::ScratchDir scratch_;
};

TEST_F(UtilityEndToEndTest, FirstRunEditsEverySortOfFieldAndSaves) {
  const std::string directory = scratch_.MakeDir("door");
  UtilityInTmux utility(scratch_, directory);
  ASSERT_TRUE(utility.Started());
  ASSERT_TRUE(utility.Tmux().WaitForText("Press ENTER to continue")) << utility.Screen();
  EXPECT_NE(utility.Screen().find("Zarvik v0.50 Program Installation"), std::string::npos);
  // The file is created with the defaults at once.
  const std::string file = directory + "/ZARVIK.CFG";
  // The first run writes exactly what Defaults builds for this directory, before any key is
  // pressed.
  ConfigRecord expected = ConfigRecord::Defaults(directory + "/");
  EXPECT_EQ(ReadFile(file), Bytes(expected));

  ASSERT_TRUE(utility.Step({"Enter"}, "Exit Without Save")) << utility.Screen();
  // Right walks the bar and wraps from Access to System; Left wraps back.
  for (const char* firstItem : {"Local Call Manager", "Use JamBASE", "Online Screens",
                                "Command Strings", "User Settings", "Save & Exit"}) {
    ASSERT_TRUE(utility.Step({"Right"}, firstItem)) << utility.Screen();
  }
  // From System, Left wraps back to Access, and Right returns to System again.
  ASSERT_TRUE(utility.Step({"Left"}, "Access Toggles")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Right"}, "Program Information")) << utility.Screen();

  // Site Information > BBS Name.
  ASSERT_TRUE(utility.Step({"Down", "Down", "Enter"}, "SysOp Real Name")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Enter"}, "Enter the name of your Bulletin Board System"));
  // Ctrl-Y clears the old name before the new one is typed. The change is only in memory for now,
  // and expected gets the same change.
  ASSERT_TRUE(utility.Step({"C-y", "Tmux Test BBS", "Enter"}, "Tmux Test BBS"));
  ASSERT_TRUE(utility.Step({"Escape"}, "Program Information")) << utility.Screen();
  expected.SetBbsName("Tmux Test BBS");

  // System Paths: a Linux path and a DOS path, both kept as typed and closed
  // with their own separator.
  ASSERT_TRUE(utility.Step({"Down", "Enter"}, "User File")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Down", "Down", "Enter"}, "Enter full PATH to your BBS user file"));
  ASSERT_TRUE(utility.Step({"C-y", "/srv/bbs/Users", "Enter"}, "/srv/bbs/Users/"))
      << utility.Screen();
  ASSERT_TRUE(utility.Step({"Up", "Up", "Enter"}, "Enter full PATH to your RemoteAccess"));
  ASSERT_TRUE(utility.Step({"C-y", "c:\\ra\\Sys", "Enter"}, "c:\\ra\\Sys\\")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Escape"}, "Program Information")) << utility.Screen();
  expected.SetUserFilePath("/srv/bbs/Users/");
  expected.SetBbsSystemPath("c:\\ra\\Sys\\");

  // Modem: a command string and a number (70000 is stored as 4464).
  ASSERT_TRUE(utility.Step({"Left", "Left"}, "Command Strings")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Enter"}, "Initialization String")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Enter"}, "Enter your modems initialization string"));
  ASSERT_TRUE(utility.Step({"C-y", "ATZ", "Enter"}, "ATZ\u00B7\u00B7\u00B7")) << utility.Screen();
  // Each Esc is followed by a text only its result shows, so that no key
  // arrives while the Esc is still being told from an escape sequence.
  ASSERT_TRUE(utility.Step({"Escape"}, "MODEM command strings")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Down", "Enter"}, "Redial Delay")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Down", "Enter"}, "Enter Redial Delay in Seconds"));
  // 70000 does not fit a 16-bit word and wraps: 70000 − 65536 = 4464.
  ASSERT_TRUE(utility.Step({"C-y", "70000", "Enter"}, "4464")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Escape"}, "Value configuration")) << utility.Screen();
  expected.SetModemInitString("ATZ");
  expected.SetRedialDelay(4464);

  // Toggles: Use JamBASE on, kept in memory across menus.
  ASSERT_TRUE(utility.Step({"Left", "Left"}, "Use JamBASE          NO")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Enter"}, "Use JamBASE          YES")) << utility.Screen();
  expected.SetUseJamBase(true);
  ASSERT_TRUE(utility.Step({"Left", "Left"}, "Save & Exit")) << utility.Screen();
  // Nothing has been saved yet, so the file still holds the defaults while the edits live in
  // memory.
  EXPECT_EQ(ReadFile(file), Bytes(ConfigRecord::Defaults(directory + "/")));

  // System reopens on System Paths; Save & Exit is three up.
  ASSERT_TRUE(utility.Step({"Up", "Up", "Up", "Enter"}, "Thank you for using Zarvik v0.50"));
  EXPECT_EQ(utility.ExitStatus(), "0\n");
  EXPECT_EQ(ReadFile(file), Bytes(expected));
  // The utility must leave the alternate screen on exit; tmux reports 0 when it is off.
  EXPECT_EQ(utility.Tmux().Format("#{alternate_on}"), "0");
}

TEST_F(UtilityEndToEndTest, EscOpensTheSavePromptAndExitWithoutSaveKeepsTheFile) {
  const std::string directory = scratch_.MakeDir("door");
  // An existing file skips the installation notice and opens straight on the menus.
  ConfigRecord stored = ConfigRecord::Defaults("/srv/door/");
  stored.SetBbsName("Stored BBS");
  scratch_.Write("door/ZARVIK.CFG", Bytes(stored));
  UtilityInTmux utility(scratch_, directory);
  ASSERT_TRUE(utility.Started());
  ASSERT_TRUE(utility.Tmux().WaitForText("Exit Without Save")) << utility.Screen();
  // The menu screen before Esc, to check that cancelling the prompt redraws it exactly.
  const std::string before = utility.Screen();
  EXPECT_EQ(before.find("Installation"), std::string::npos);

  ASSERT_TRUE(utility.Step({"Escape"}, "Save Changes? (Y/n)")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Escape"}, "Exit Without Save"));
  // Waits up to two seconds, 100 polls of 20 ms, for the redraw to settle before comparing.
  for (int i = 0; i < 100 && utility.Screen() != before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(utility.Screen(), before);

  // JamBASE is switched on, but leaving through Exit Without Save must keep the stored file byte
  // for byte.
  ASSERT_TRUE(utility.Step({"Right", "Right"}, "Use JamBASE")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Enter"}, "Use JamBASE          YES")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Left", "Left"}, "Exit Without Save")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Down", "Enter"}, "Thank you for using")) << utility.Screen();
  EXPECT_EQ(utility.ExitStatus(), "0\n");
  EXPECT_EQ(ReadFile(directory + "/ZARVIK.CFG"), Bytes(stored));
}

TEST_F(UtilityEndToEndTest, SmallTerminalGetsOneLineAndExitCode1) {
  const std::string directory = scratch_.MakeDir("door");
  // stty shrinks the pane's terminal to 70 by 20 before the utility starts, below its 80 by 25
  // minimum.
  UtilityInTmux utility(scratch_, directory, "stty rows 20 cols 70; ");
  ASSERT_TRUE(utility.Started());
  EXPECT_EQ(utility.ExitStatus(), "1\n");
  EXPECT_NE(utility.Screen().find("ZVKCFG: the terminal must be at least 80x25 (it is 70x20)"),
            std::string::npos)
      << utility.Screen();
  // The size check comes before the first run would write its file.
  EXPECT_FALSE(std::filesystem::exists(directory + "/ZARVIK.CFG"));
}

TEST_F(UtilityEndToEndTest, TerminalIsRestoredOnSigtermAndSighup) {
  // Each signal gets its own scratch directory and pane, so the files of one run cannot satisfy
  // the other run's waits.
  for (int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    test::ScratchDir scratch;
    const std::string directory = scratch.MakeDir("door");
    UtilityInTmux utility(scratch, directory);
    ASSERT_TRUE(utility.Started());
    ASSERT_TRUE(utility.Tmux().WaitForText("Press ENTER to continue")) << utility.Screen();
    // The pid file holds the pane shell's pid, written by echo $$.
    const pid_t shell = std::stoi(WaitForLine(scratch / "pid"));
    // The utility is the shell's only child.
    const test::CommandResult child =
        test::RunCommand({"pgrep", "-P", std::to_string(shell), "-f", "ZVKCFG"});
    ASSERT_EQ(child.status, 0) << child.output;
    // pgrep prints one pid per line; stoi reads the first number and stops at the newline.
    ASSERT_EQ(kill(std::stoi(child.output), signalNumber), 0);
    // The shell reports a death by signal as 128 plus the signal number, for example 143 for
    // SIGTERM (15).
    EXPECT_EQ(utility.ExitStatus(), std::to_string(128 + signalNumber) + "\n");
    const std::string settings = utility.TerminalSettings();
    // stty -a prints icanon and echo without a minus when canonical input and echo are on, so
    // these checks show cooked input was restored.
    EXPECT_NE(settings.find(" icanon"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("-icanon"), std::string::npos) << settings;
    EXPECT_NE(settings.find(" echo "), std::string::npos) << settings;
    EXPECT_EQ(utility.Tmux().Format("#{alternate_on}"), "0");
  }
}

// The utility's process: the only child of the pane's shell.
pid_t UtilityProcess(const test::ScratchDir& scratch) {
  const pid_t shell = std::stoi(WaitForLine(scratch / "pid"));
  const test::CommandResult child =
      test::RunCommand({"pgrep", "-P", std::to_string(shell), "-f", "ZVKCFG"});
  // -1 when pgrep finds no matching child; callers assert a positive pid.
  return child.status == 0 ? std::stoi(child.output) : -1;
}

// The process state letter of /proc/<pid>/stat ("T" when stopped), polled
// until it is state or five seconds pass.
bool WaitForState(pid_t process, char state) {
  // 250 polls of 20 ms make the five seconds.
  for (int i = 0; i < 250; ++i) {
    const std::string stat = ReadFile("/proc/" + std::to_string(process) + "/stat");
    // The command name in parentheses may itself contain spaces or parentheses, so the last ')' is
    // found. The state letter sits two characters after it, past the space.
    const std::size_t close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == state) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Writes bytes to the pane's terminal behind the utility's back, as another
// program (or a resize) might.
void ScribbleOnPane(const test::TmuxSession& tmux, const std::string& bytes) {
  // Opening #{pane_tty} writes straight to the terminal device, so the bytes reach the screen
  // without passing through the utility.
  std::ofstream pane(tmux.Format("#{pane_tty}"), std::ios::binary);
  pane << bytes;
}

TEST_F(UtilityEndToEndTest, SigquitHandsTheTerminalBackBeforeTheCoreDump) {
  const std::string directory = scratch_.MakeDir("door");
  // ulimit -c 0 keeps the SIGQUIT from writing a core file.
  UtilityInTmux utility(scratch_, directory, "ulimit -c 0; ");
  ASSERT_TRUE(utility.Started());
  ASSERT_TRUE(utility.Tmux().WaitForText("Press ENTER to continue")) << utility.Screen();
  const pid_t process = UtilityProcess(scratch_);
  ASSERT_GT(process, 0);
  ASSERT_EQ(kill(process, SIGQUIT), 0);
  EXPECT_EQ(utility.ExitStatus(), std::to_string(128 + SIGQUIT) + "\n");
  const std::string settings = utility.TerminalSettings();
  // After SIGQUIT the settings must show canonical input and echo again.
  EXPECT_EQ(settings.find("-icanon"), std::string::npos) << settings;
  EXPECT_NE(settings.find(" echo "), std::string::npos) << settings;
  EXPECT_EQ(utility.Tmux().Format("#{alternate_on}"), "0");
}

TEST_F(UtilityEndToEndTest, SigtstpHandsTheTerminalBackAndSigcontTakesItAgain) {
  const std::string directory = scratch_.MakeDir("door");
  UtilityInTmux utility(scratch_, directory);
  ASSERT_TRUE(utility.Started());
  ASSERT_TRUE(utility.Tmux().WaitForText("Press ENTER to continue")) << utility.Screen();
  const pid_t process = UtilityProcess(scratch_);
  ASSERT_GT(process, 0);
  const std::string paneTty = utility.Tmux().Format("#{pane_tty}");
  // stty -F reads the pane's terminal from outside, since the utility is stopped and cannot be
  // asked.
  const auto paneSettings = [&paneTty] { return test::RunCommand({"stty", "-a", "-F", paneTty}); };

  ASSERT_EQ(kill(process, SIGTSTP), 0);
  // Until the process is really stopped, the checks below could see the settings from before it
  // handed the terminal back.
  ASSERT_TRUE(WaitForState(process, 'T'));  // stopped for real
  const test::CommandResult stopped = paneSettings();
  // While stopped, the terminal must be in canonical mode with echo and off the alternate screen.
  EXPECT_EQ(stopped.output.find("-icanon"), std::string::npos) << stopped.output;
  EXPECT_EQ(stopped.output.find("-echo "), std::string::npos) << stopped.output;
  EXPECT_EQ(utility.Tmux().Format("#{alternate_on}"), "0");

  ASSERT_EQ(kill(process, SIGCONT), 0);
  ASSERT_TRUE(utility.Tmux().WaitForText("Press ENTER to continue")) << utility.Screen();
  EXPECT_EQ(utility.Tmux().Format("#{alternate_on}"), "1");
  const test::CommandResult continued = paneSettings();
  // -icanon after SIGCONT shows the utility set raw input again.
  EXPECT_NE(continued.output.find("-icanon"), std::string::npos) << continued.output;
  // Raw keys again: Enter goes on to the menus, Esc there opens the save prompt.
  ASSERT_TRUE(utility.Step({"Enter"}, "Exit Without Save")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Escape"}, "Save Changes?")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"n"}, "Thank you for using")) << utility.Screen();
  EXPECT_EQ(utility.ExitStatus(), "0\n");
}

TEST_F(UtilityEndToEndTest, ResizeAndCtrlLDrawTheScreenAgain) {
  const std::string directory = scratch_.MakeDir("door");
  UtilityInTmux utility(scratch_, directory, "unset COLORTERM; ");
  ASSERT_TRUE(utility.Started());
  ASSERT_TRUE(utility.Tmux().WaitForText("Press ENTER to continue")) << utility.Screen();
  struct Case {
    const char* name;
    std::vector<std::string> tmux;  // a tmux command, or none
    std::vector<std::string> keys;
  };
  // Each case first scribbles over the screen, then gives one trigger for a full redraw: a tmux
  // resize to 100 by 30, or Ctrl-L.
  const Case cases[] = {
      {"resize", {"resize-window", "-t", "demo", "-x", "100", "-y", "30"}, {}},
      {"Ctrl-L", {}, {"C-l"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ESC [H ESC [2J homes the cursor and clears the screen, then the marker text is written.
    ScribbleOnPane(utility.Tmux(), "\x1b[H\x1b[2Jscribbled");
    ASSERT_TRUE(utility.Tmux().WaitForText("scribbled"));
    // The notice must be gone before the trigger, or the redraw check below would prove nothing.
    ASSERT_EQ(utility.Screen().find("Press ENTER"), std::string::npos) << utility.Screen();
    if (!c.tmux.empty()) {
      ASSERT_EQ(utility.Tmux().Tmux(c.tmux).status, 0);
    } else {
      ASSERT_TRUE(utility.Tmux().SendKeys(c.keys));
    }
    ASSERT_TRUE(utility.Tmux().WaitForText("Press ENTER to continue")) << utility.Screen();
    EXPECT_NE(utility.Screen().find("Zarvik v0.50 Program Installation"), std::string::npos);
    EXPECT_EQ(utility.Screen().find("scribbled"), std::string::npos) << utility.Screen();
  }
  // Alt+X arrives as Esc and x: no save prompt opens from the menus.
  ASSERT_TRUE(utility.Step({"Enter"}, "Exit Without Save")) << utility.Screen();
  // The Down after M-x must move within the open pull-down and show the next item's help, with no
  // save prompt.
  ASSERT_TRUE(utility.Tmux().SendKeys({"M-x", "Down"}));
  ASSERT_TRUE(utility.Tmux().WaitForText("Exit configuration without saving settings"))
      << utility.Screen();
  EXPECT_EQ(utility.Screen().find("Save Changes?"), std::string::npos) << utility.Screen();
}

TEST_F(UtilityEndToEndTest, DoorShowsTheBbsNameTheUtilitySaved) {
  // A copy of the demo board, so the saved configuration does not change the source tree.
  const std::string board = scratch_ / "board";
  std::filesystem::copy(std::string(ZVK_SOURCE_DIR) + "/examples/demo", board,
                        std::filesystem::copy_options::recursive);
  {
    // The utility's pane object lives only inside this block, which ends once the save is done and
    // before the door starts.
    UtilityInTmux utility(scratch_, board);
    ASSERT_TRUE(utility.Started());
    ASSERT_TRUE(utility.Tmux().WaitForText("Exit Without Save")) << utility.Screen();
    ASSERT_TRUE(utility.Step({"Down", "Down", "Enter"}, "SysOp Real Name")) << utility.Screen();
    ASSERT_TRUE(utility.Step({"Enter"}, "Enter the name of your Bulletin Board System"));
    ASSERT_TRUE(utility.Step({"C-y", "Round Trip BBS", "Enter"}, "Round Trip BBS"));
    ASSERT_TRUE(utility.Step({"Escape"}, "Program Information")) << utility.Screen();
    // Saved through the prompt: Esc, then Enter.
    ASSERT_TRUE(utility.Step({"Escape"}, "Save Changes? (Y/n)")) << utility.Screen();
    ASSERT_TRUE(utility.Step({"Enter"}, "Thank you for using")) << utility.Screen();
    ASSERT_EQ(utility.ExitStatus(), "0\n");
  }
  test::ScratchDir doorScratch;
  test::TmuxSession tmux(doorScratch);
  // The door runs from the board directory with ZRVK naming it, and with its arguments as written
  // here.
  ASSERT_TRUE(tmux.Start("cd '" + board + "' && ZRVK='" + board + "' '" + DoorProgram() +
                         "' /L '/D:" + board + "'; exec sleep 600"));
  ASSERT_TRUE(tmux.WaitForText("(Call Back Verification)")) << tmux.Capture(false);
  // After c, the door's text must carry the name saved above, so it read the new ZARVIK.CFG.
  tmux.SendKeys({"c"});
  EXPECT_TRUE(tmux.WaitForText("According to our records here on Round Trip BBS"))
      << tmux.Capture(false);
}

// What --set stores the menus show, and what is changed and saved on the
// screen --get reads.
TEST_F(UtilityEndToEndTest, ValuesSetFromTheCommandLineShowOnTheScreenAndBack) {
  const std::string directory = scratch_.MakeDir("door");
  // The single quotes keep BbsName=Scripted BBS as one shell word.
  const test::CommandResult set =
      RunUtility(directory, "--set 'BbsName=Scripted BBS' RedialDelay=42 UseJamBase=Yes");
  ASSERT_EQ(set.status, 0) << set.output;
  // --set on an empty directory also creates the local call table.
  EXPECT_TRUE(std::filesystem::exists(directory + "/LOCDIAL.DAT"));

  UtilityInTmux utility(scratch_, directory);
  ASSERT_TRUE(utility.Started());
  ASSERT_TRUE(utility.Tmux().WaitForText("Exit Without Save")) << utility.Screen();
  // The file written by --set counts as existing, so no installation notice appears.
  EXPECT_EQ(utility.Screen().find("Installation"), std::string::npos);
  ASSERT_TRUE(utility.Step({"Down", "Down", "Enter"}, "Scripted BBS")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Escape"}, "Program Information")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Right", "Right"}, "Use JamBASE          YES")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Right", "Right"}, "Command Strings")) << utility.Screen();
  // The redial delay shows as 42 followed by dots, the padding of a number field.
  ASSERT_TRUE(utility.Step({"Down", "Enter"}, "42\u00B7\u00B7\u00B7")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Escape"}, "Value configuration")) << utility.Screen();

  // Now the other way: changed on the screen, saved, read with --get.
  ASSERT_TRUE(utility.Step({"Left", "Left"}, "Use JamBASE          YES")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Enter"}, "Use JamBASE          NO")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Left", "Left"}, "Program Information")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Enter"}, "SysOp Real Name")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Enter"}, "Enter the name of your Bulletin Board System"))
      << utility.Screen();
  ASSERT_TRUE(utility.Step({"C-y", "Screen BBS", "Enter"}, "Screen BBS")) << utility.Screen();
  ASSERT_TRUE(utility.Step({"Escape"}, "Program Information")) << utility.Screen();
  // Save & Exit is two rows up from where the System pull-down now rests.
  ASSERT_TRUE(utility.Step({"Up", "Up", "Enter"}, "Thank you for using")) << utility.Screen();
  ASSERT_EQ(utility.ExitStatus(), "0\n");

  const test::CommandResult got = RunUtility(directory, "--get BbsName UseJamBase RedialDelay");
  EXPECT_EQ(got.status, 0);
  // --get prints one value per line in the order asked, with booleans as Yes or No.
  EXPECT_EQ(got.output, "Screen BBS\nNo\n42\n");
}

// The command-line modes' exit codes: 0 done, 1 bad input (nothing written),
// 2 a file error.
TEST_F(UtilityEndToEndTest, CommandLineModesExitWithTheirCodes) {
  const std::string directory = scratch_.MakeDir("door");
  // The first --set creates the file that the failing calls must leave untouched.
  EXPECT_EQ(RunUtility(directory, "--set ExemptionLevel=100").status, 0);
  const std::string before = ReadFile(directory + "/ZARVIK.CFG");
  // A value out of range fails the whole call before any write, with exit code 1.
  const test::CommandResult bad = RunUtility(directory, "--set ExemptionLevel=70000");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.output,
            "ZVKCFG: --set: ExemptionLevel: out of range: 70000 (0 to 65535)\n"
            "ZVKCFG: nothing was written\n");
  EXPECT_EQ(ReadFile(directory + "/ZARVIK.CFG"), before);
  // With the file read-only the write fails with code 2, and the old bytes remain.
  chmod((directory + "/ZARVIK.CFG").c_str(), 0444);
  EXPECT_EQ(RunUtility(directory, "--set ExemptionLevel=200").status, 2);
  EXPECT_EQ(ReadFile(directory + "/ZARVIK.CFG"), before);
}

// A first run killed at any moment leaves either no configuration or a whole
// one, never a file of 0 bytes that every later run calls a version conflict.
TEST(UtilityFirstRunTest, AKillAtAnyMomentLeavesNoHalfMadeConfiguration) {
  test::ScratchDir scratch;
  // A negative killAfterMicros waits for the run to end without a kill. The child exits with 127
  // if chdir or exec fails, and the raw waitpid status is returned for the W macros.
  const auto runOnce = [&](const std::string& directory, long killAfterMicros) {
    const pid_t child = fork();
    if (child == 0) {
      if (chdir(directory.c_str()) != 0) {
        _exit(127);
      }
      unsetenv("RA");
      // execl ends its argument list at the null pointer, which must be cast to char*.
      execl(UtilityProgram().c_str(), "ZVKCFG", "--set", "BbsName=Killed BBS",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (killAfterMicros >= 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros));
      kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  };
  // How long a whole run takes, so the kills spread over all of it.
  const auto start = std::chrono::steady_clock::now();
  // The untimed run also checks that a whole run ends with exit code 0.
  const int status = runOnce(scratch.MakeDir("whole"), -1);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const long runMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
  // A fixed seed gives the same sixty kill times on every run.
  std::mt19937 random(22);
  for (int trial = 0; trial < 60; ++trial) {
    const std::string directory = scratch.MakeDir("run" + std::to_string(trial));
    const long killAt = std::uniform_int_distribution<long>(0, runMicros)(random);
    runOnce(directory, killAt);
    const std::string file = directory + "/ZARVIK.CFG";
    if (std::filesystem::exists(file)) {
      // A file that exists must have the record's full size; having no file at all is also
      // allowed.
      EXPECT_EQ(std::filesystem::file_size(file), ConfigRecord::kSize)
          << "killed after " << killAt << " us";
    }
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      const std::string name = entry.path().filename().string();
      // Only the configuration, the call table or a file whose name starts with ZV may be left in
      // the directory.
      EXPECT_TRUE(name == "ZARVIK.CFG" || name == "LOCDIAL.DAT" || name.starts_with("ZV")) << name;
    }
  }
}

}  // namespace
}  // namespace zvk
