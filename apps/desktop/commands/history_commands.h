/*
 * Declares the file history commands, whose handlers keep a reference to history.
 */
#pragma once

#include "commands/commands.h"
#include "history/history.h"

namespace orvu {

void add_history_commands(Commands& commands, History& history);

}  // namespace orvu
