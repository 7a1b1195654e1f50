// Ending the program: the operations that never return throw this, and main
// catches it, so every destructor runs (files closed, terminals restored) and
// a test can run a whole flow in-process and see how it ended.
#pragma once

namespace zvk {

struct ProgramEnd {
  int exitCode = 0;
};

}  // namespace zvk
