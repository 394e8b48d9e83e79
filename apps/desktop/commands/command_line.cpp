/*
 * Turns the program's arguments into a `CommandLine` through independent searches, then lets the
 * pages ask for the startup project.
 */
#include "commands/command_line.h"

#include <algorithm>

#include "platform/folders.h"

namespace orvu {
namespace {

std::optional<Path> find_startup_project(std::span<const std::string> arguments) {
  const auto is_option = [](const std::string& argument) { return argument.starts_with('-'); };
  const auto candidate = std::ranges::find_if_not(arguments, is_option);
  // The search ends at the first argument that is no option: if that is a file, a folder after it
  // is not considered.
  if (candidate == arguments.end() || !is_folder(*candidate)) return std::nullopt;
  return try_canonical_path(*candidate);
}

std::optional<Path> find_benchmark_pdf(std::span<const std::string> arguments) {
  const auto option = std::ranges::find(arguments, "--benchmark");
  // The distance to the end is 0 without the option and 1 when it comes last, so `next` is only
  // read when a value follows.
  if (arguments.end() - option < 2) return std::nullopt;
  return try_canonical_path(*std::next(option));
}

}  // namespace

CommandLine read_command_line(std::span<const std::string> arguments) {
  return {.startup_project = find_startup_project(arguments),
          .benchmark_pdf = find_benchmark_pdf(arguments),
          .automation = std::ranges::count(arguments, "--automation") > 0};
}

void add_command_line_commands(Commands& commands, const CommandLine& command_line) {
  // The body holds a reference, so `command_line` must outlive `commands`.
  commands.sync("startup_project", {}, [&] { return command_line.startup_project; });
}

}  // namespace orvu
