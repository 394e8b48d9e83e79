#pragma once

#include <functional>
#include <optional>
#include <ostream>

#include "commands/commands.h"

namespace orvu {

/// The viewer benchmark: `pdf` is the file named at start, if any. A report is written to `output`,
/// and then `quit` ends the program without asking anybody.
void add_benchmark_commands(Commands& commands, std::optional<Path> pdf, std::ostream& output,
                            std::function<void()> quit);

}  // namespace orvu
