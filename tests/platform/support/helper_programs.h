// Locating the small test programs built from tests/<module>/helpers.
#pragma once

#include <string>

namespace zvk::test {

// Full path of the helper program called name (ZVK_TEST_HELPERS, which ctest
// sets, else the build tree's test-helpers directory).
std::string HelperProgram(const std::string& name);

}  // namespace zvk::test
