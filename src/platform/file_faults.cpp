/*
 * Counts file operations per kind and turns a planned one into a failure.
 */
#include "platform/file_faults.h"

namespace zvk::platform {

void FileFaults::FailAt(FileOperation operation, int nth, DosError error, bool lasting) {
  Plan& plan = Of(operation);
  // The target is relative to the count so far: with 4 counted, nth 1 sets failAt to 5.
  plan.failAt = plan.count + nth;
  plan.error = error;
  plan.lasting = lasting;
}

DosError FileFaults::Next(FileOperation operation) {
  Plan& plan = Of(operation);
  ++plan.count;
  const bool fails =
      plan.failAt > 0 && (plan.count == plan.failAt || (plan.lasting && plan.count > plan.failAt));
  return fails ? plan.error : dos::kOk;
}

}  // namespace zvk::platform
