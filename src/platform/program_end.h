// Ending the program: the operations that never return throw this, and main
// catches it, so every destructor runs (files closed, terminals restored) and
// a test can run a whole flow in-process and see how it ended.
#pragma once

namespace zvk {

// Why the program ends, for the ends the lower layers decide themselves; the
// door records its own endings before it ends in order.
enum class EndCause { kOrderly, kCarrierLost, kTimeLimit, kInactivity, kSignal };

struct ProgramEnd {
  int exitCode = 0;
  EndCause cause = EndCause::kOrderly;
};

}  // namespace zvk
