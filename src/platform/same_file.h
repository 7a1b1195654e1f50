// Whether two open descriptors lead to the same file or device (one terminal
// given as standard input and output, or the caller's line given twice).
#pragma once

namespace zvk::platform {

// True when both descriptors are open on the same file system object.
bool SameFile(int first, int second);

}  // namespace zvk::platform
