/*
 * Declares the function that registers the commands for a project's files.
 */
#pragma once

#include "commands/commands.h"

namespace orvu {

void add_files_commands(Commands& commands);

}  // namespace orvu
