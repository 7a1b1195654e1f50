// Manager > Local Call Manager and Manager > Local Prefix Import.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "config/editors.h"
#include "config/field_editors.h"
#include "config/local_call_pages.h"
#include "config/local_prefix_import.h"
#include "config/menu_system.h"
#include "config/utility_lifecycle.h"
#include "platform/write_rules.h"
#include "shared/io_error.h"
#include "shared/local_call_table.h"

namespace zvk::config {

using console::kBlack;
using console::kBlue;
using console::kLightBlue;
using console::kLightCyan;
using console::kWhite;
using console::WinMakeAttr;

namespace {

constexpr std::string_view kTableName = LocalCallTable::kFileName;
constexpr platform::TextWindow kListWindow{.left = 19, .top = 6, .right = 61, .bottom = 20};
constexpr int kMatchColumn = 2;
constexpr int kReplaceColumn = 23;
constexpr std::uint64_t kPage = kLocalCallPageRows;

// The table as the manager shows and changes it: read once, and after each
// change written whole (ReplaceFileWhole), so that a failed write leaves the
// file as it was, its owner, mode and links kept. A failure throws IoError.
class ManagedTable {
 public:
  explicit ManagedTable(const platform::FileSystem& files)
      : files_(files), entries_(ReadLocalCallEntries(files, kTableName)) {}

  std::uint64_t Count() const { return entries_.size(); }
  const LocalCallEntry& Read(std::uint64_t index) const { return entries_.at(index); }
  void Update(std::uint64_t index, const LocalCallEntry& entry) {
    std::vector<LocalCallEntry> changed = entries_;
    changed.at(index) = entry;
    Store(std::move(changed));
  }
  void Append(const LocalCallEntry& entry) {
    std::vector<LocalCallEntry> changed = entries_;
    changed.push_back(entry);
    Store(std::move(changed));
  }

 private:
  void Store(std::vector<LocalCallEntry> entries) {
    const platform::WholeFileFailure failure =
        platform::ReplaceFileWhole(files_, kTableName, LocalCallTableBytes(entries));
    if (failure.Failed()) {
      ThrowWriteFailure(failure);
    }
    entries_ = std::move(entries);
  }

  const platform::FileSystem& files_;
  std::vector<LocalCallEntry> entries_;
};

// The page on screen: the record at its top and the row the cursor is on.
class ManagerPage {
 public:
  ManagerPage(ConfigSession& session, ManagedTable& table) : session_(session), table_(table) {}

  void Run();

 private:
  std::uint64_t Count() const { return table_.Count(); }
  std::uint64_t UnderCursor() const { return top_ + static_cast<std::uint64_t>(row_ - 1); }
  void ShowFrame();
  void Draw();
  void PaintRow(int row, bool highlighted);
  void MoveHighlight(int row);
  void Up();
  void Down();
  void PageUp();
  void PageDown();
  void Insert();
  void Edit();

  ConfigSession& session_;
  ManagedTable& table_;
  std::uint64_t top_ = 0;
  int row_ = 1;
  // The empty box, put back after an edit: a text longer than its field runs
  // past the list window while it is edited.
  platform::ScreenImage emptyBox_{};
};

void ManagerPage::ShowFrame() {
  HelpLine(session_, "Press ENTER to edit current record, INSert to add additional records");
  const std::uint8_t title = WinMakeAttr(kLightCyan, kBlack);
  session_.windows.WinWriteAt(5, 19, title, " Match ");
  session_.windows.WinWriteAt(5, 40, title, " Replace With ");
  session_.screen.SetWindow(kListWindow);
}

// Rows past the last record stay blank, so a short table shows where it ends.
void ManagerPage::PaintRow(int row, bool highlighted) {
  platform::Screen& screen = session_.screen;
  screen.SetTextAttribute(highlighted ? WinMakeAttr(kLightCyan, kBlue)
                                      : WinMakeAttr(kWhite, kBlack));
  screen.GotoXY(1, row);
  const std::uint64_t index = top_ + static_cast<std::uint64_t>(row - 1);
  if (index < Count()) {
    screen.Write(LocalCallDisplayLine(table_.Read(index)));
  }
  screen.ClearToEndOfLine();
}

void ManagerPage::Draw() {
  for (int row = 1; row <= kLocalCallPageRows; ++row) {
    PaintRow(row, row == row_);
  }
  session_.screen.SetTextAttribute(WinMakeAttr(kWhite, kBlack));
  session_.screen.GotoXY(1, row_);
}

void ManagerPage::MoveHighlight(int row) {
  PaintRow(row_, false);
  row_ = row;
  PaintRow(row_, true);
  session_.screen.GotoXY(1, row_);
}

void ManagerPage::Up() {
  if (row_ > 1) {
    MoveHighlight(row_ - 1);
  } else if (top_ > 0) {
    --top_;
    Draw();
  }
}

void ManagerPage::Down() {
  if (UnderCursor() + 1 >= Count()) {
    return;
  }
  if (row_ < kLocalCallPageRows) {
    MoveHighlight(row_ + 1);
  } else {
    ++top_;
    Draw();
  }
}

void ManagerPage::PageUp() {
  if (top_ > 0) {
    top_ -= std::min(top_, kPage);
    Draw();
  }
}

void ManagerPage::PageDown() {
  if (top_ + kPage < Count()) {
    top_ = std::min(top_ + kPage, Count() - kPage);
    Draw();
  }
}

void ManagerPage::Insert() {
  table_.Append(LocalCallEntry());
  if (Count() > top_ + kPage) {
    top_ = Count() - kPage;
  }
  Draw();
}

// Both texts are edited in turn and the record is written at once, whether
// either edit ended with Enter or Esc. A text longer than the 20-column field
// is edited whole: nothing of it is lost unless the SysOp deletes it.
void ManagerPage::Edit() {
  if (UnderCursor() >= Count()) {
    return;  // an empty table has no record to edit
  }
  LocalCallEntry entry = table_.Read(UnderCursor());
  std::string match(entry.LocalMatch());
  std::string replace(entry.LocalReplace());
  platform::Screen& screen = session_.screen;
  session_.windows.WinShowCursor();
  const int fieldWidth = static_cast<int>(kLocalCallFieldWidth);
  for (auto [column, text] : {std::pair{kMatchColumn, &match}, {kReplaceColumn, &replace}}) {
    screen.GotoXY(column, row_);
    screen.SetTextAttribute(WinMakeAttr(kLightCyan, kBlue));
    EditLine(session_, *text, kShadeFill, fieldWidth, kLightCyan, kLightBlue);
  }
  session_.windows.WinHideCursor();
  entry.SetLocalMatch(match);
  entry.SetLocalReplace(replace);
  table_.Update(UnderCursor(), entry);
  session_.windows.WinRestoreScreen(emptyBox_);
  ShowFrame();
  Draw();
}

void ManagerPage::Run() {
  session_.windows.WinSaveScreen(emptyBox_);
  Draw();
  ShowFrame();
  while (true) {
    session_.windows.WinHideCursor();
    session_.windows.WinPulseWait();
    const std::uint8_t key = session_.keys.ReadKey();
    if (key == platform::kKeyEscape) {
      return;
    }
    if (key == platform::kKeyEnter) {
      Edit();
      continue;
    }
    if (key != 0) {
      continue;
    }
    switch (session_.keys.ReadKey()) {
      case platform::scan::kUp:
        Up();
        break;
      case platform::scan::kDown:
        Down();
        break;
      case platform::scan::kPageUp:
        PageUp();
        break;
      case platform::scan::kPageDown:
        PageDown();
        break;
      case platform::scan::kInsert:
        Insert();
        break;
      default:
        break;
    }
  }
}

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

void RunLocalCallManager(ConfigSession& session) {
  EnsureLocalCallTable(session.files, kTableName);
  DrawMenuBox(session, 5, 21, 18, 62);
  session.screen.SetWindow(kListWindow);
  session.screen.SetTextAttribute(WinMakeAttr(kWhite, kBlack));
  session.screen.ClearWindow();
  // A table the utility may not write is refused before anything is shown.
  if (const auto refused = platform::CheckReplaceable(session.files, kTableName);
      refused.Failed()) {
    ThrowWriteFailure(refused);
  }
  ManagedTable table(session.files);
  ManagerPage(session, table).Run();
  session.screen.SetWindow({});
}

void RunLocalPrefixImport(ConfigSession& session) {
  HelpLine(session, "Enter filename of local prefix's that " + std::string(kProgramName) +
                        " should use when dialing");
  MessageBox(session, "Filename");
  platform::Screen& screen = session.screen;
  screen.NewLine();
  screen.Write(" ");
  screen.SetTextAttribute(WinMakeAttr(kLightCyan, kBlue));
  std::string name;
  EditLine(session, name, kShadeFill, 68, kLightCyan, kLightBlue);
  screen.SetTextAttribute(WinMakeAttr(kWhite, kBlack));
  session.windows.WinHideCursor();
  screen.SetWindow({});
  // A wildcard name is no file name: DOS would find a match but could not open
  // it.
  if (name.empty() || HasWildcards(name)) {
    return;
  }
  // A failed import leaves the old table and the settings being edited.
  try {
    ImportLocalPrefixes(session.files, name, kTableName);
  } catch (const IoError& error) {
    ShowFileError(session, error, " Import Failed ", "The table was NOT changed - Press a key",
                  "LOCDIAL.DAT is as it was; your other changes are kept.");
  }
}

}  // namespace zvk::config
