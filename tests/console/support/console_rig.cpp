/*
 * Reads the rig's local screen back as trimmed row text or as one cell's attribute, and runs code
 * that may end the program, returning its exit code.
 */
#include "console/support/console_rig.h"

#include "platform/program_end.h"

namespace zvk::test {

std::string ConsoleRig::LocalRow(int row) const {
  std::string text;
  for (int column = 1; column <= platform::kScreenColumns; ++column) {
    // CellAt takes the column first. Characters are kept as raw bytes, with no conversion to
    // UTF-8.
    text.push_back(static_cast<char>(screen.CellAt(column, row).character));
  }
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

std::uint8_t ConsoleRig::LocalAttribute(int column, int row) const {
  return screen.CellAt(column, row).attribute;
}

// Returns the exit code when run throws ProgramEnd, and nullopt when it returns normally. Any
// other exception passes through.
std::optional<int> ProgramEndOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
  return std::nullopt;
}

}  // namespace zvk::test
