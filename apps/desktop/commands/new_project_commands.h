/*
 * Declares the project creation command; its handler keeps no outside state.
 */
#pragma once

#include "commands/commands.h"

namespace orvu {

void add_new_project_commands(Commands& commands);

}  // namespace orvu
