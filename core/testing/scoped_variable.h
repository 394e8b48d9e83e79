#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace orvu {

/// Sets an environment variable, or removes it, until the end of the scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* current = std::getenv(name)) previous_ = current;
    assign(value);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ~ScopedVariable() { assign(previous_); }

 private:
  void assign(const std::optional<std::string>& value) const {
    value ? setenv(name_, value->c_str(), 1) : unsetenv(name_);
  }

  const char* name_;
  std::optional<std::string> previous_;
};

}  // namespace orvu
