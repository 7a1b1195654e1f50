// Whether two open descriptors lead to the same file or device (one terminal
// given as standard input and output, or the caller's line given twice), and
// whether a path still names the file a descriptor was opened on.
#pragma once

#include <string>

namespace zvk::platform {

// True when both descriptors are open on the same file system object.
bool SameFile(int first, int second);

// True when hostPath names the file the descriptor is open on; false when the
// path now names another file (one renamed over it) or nothing (it was
// deleted), or either cannot be examined.
bool PathNamesOpenFile(const std::string& hostPath, int descriptor);

}  // namespace zvk::platform
