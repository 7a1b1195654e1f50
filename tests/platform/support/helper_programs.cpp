/*
 * Builds a helper program's path from the ZVK_TEST_HELPERS directory when that is set and
 * non-empty, else from test-helpers under ZVK_BINARY_DIR.
 */
#include "platform/support/helper_programs.h"

#include <stdlib.h>

namespace zvk::test {

std::string HelperProgram(const std::string& name) {
  const char* directory = getenv("ZVK_TEST_HELPERS");
  const std::string base = directory != nullptr && *directory != '\0'
                               ? std::string(directory)
                               : std::string(ZVK_BINARY_DIR) + "/test-helpers";
  return base + "/" + name;
}

}  // namespace zvk::test
