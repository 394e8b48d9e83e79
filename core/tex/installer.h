#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"

namespace orvu {

/// One program run of an installation.
struct InstallStep {
  std::string program;
  std::vector<std::string> args;
  /// Run in order once this one has succeeded.
  std::vector<InstallStep> then;

  static constexpr auto record() {
    return Record{"InstallStep", Field{"program", &InstallStep::program},
                  Field{"args", &InstallStep::args},
                  Field{"then", &InstallStep::then}.omitted_when_empty()};
  }
};

/// `step` run as the administrator, after a password prompt; nothing where there is no pkexec.
std::optional<InstallStep> with_privileges(InstallStep step);

using InstallOutput = std::function<void(const std::string& line)>;

/// Runs the steps until one fails, and then throws an `Error` that says why.
void run_install_plan(const InstallStep& plan, const InstallOutput& on_line);

}  // namespace orvu
