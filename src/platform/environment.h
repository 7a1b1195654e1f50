// The process environment as a value: looked up without regard to the case of
// names (DOS habit), passed on to child programs, and easy to fake in tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zvk::platform {

class Environment {
 public:
  Environment() = default;
  explicit Environment(std::vector<std::pair<std::string, std::string>> variables);
  static Environment FromProcess();

  // The value of the first variable whose name equals name ignoring case.
  std::optional<std::string> Get(std::string_view name) const;
  void Set(std::string name, std::string value);
  // NAME=value strings for execve.
  std::vector<std::string> ToStrings() const;

 private:
  std::vector<std::pair<std::string, std::string>> variables_;
};

}  // namespace zvk::platform
