#pragma once

#include "commands/commands.h"

namespace orvu {

/// The commands for systems with a native menu bar. Here their answers are fixed.
void add_keyboard_commands(Commands& commands);

}  // namespace orvu
