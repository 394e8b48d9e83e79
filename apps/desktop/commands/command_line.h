#pragma once

#include <optional>
#include <span>
#include <string>

#include "commands/commands.h"

namespace orvu {

/// What Orvu was started with. Paths are canonical; one that leads nowhere is left out.
struct CommandLine {
  /// The first argument that is no option, if it is a folder.
  std::optional<Path> startup_project;
  /// The argument after "--benchmark".
  std::optional<Path> benchmark_pdf;
  bool automation = false;
};

/// `arguments` come without the program's own path.
CommandLine read_command_line(std::span<const std::string> arguments);

void add_command_line_commands(Commands& commands, const CommandLine& command_line);

}  // namespace orvu
