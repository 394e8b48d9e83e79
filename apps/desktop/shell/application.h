#pragma once

#include "commands/commands.h"
#include "research/space.h"
#include "shell/windows.h"

namespace orvu {

/// Adds the shell's own commands, opens the main window and serves the pages until that window is
/// gone. When Orvu is running already, raises that one's window instead and returns.
/// Answers the exit code; throws `Error` when there is no display to start on.
int run_application(Commands& commands, Windows& windows, ResearchSpaces& spaces, bool automation);

}  // namespace orvu
