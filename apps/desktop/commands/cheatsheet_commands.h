#pragma once

#include "commands/commands.h"

namespace orvu {

/// Questions to the cheat sheet, for a system that has an on-device language model.
void add_cheatsheet_commands(Commands& commands);

}  // namespace orvu
