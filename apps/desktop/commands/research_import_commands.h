#pragma once

#include "commands/commands.h"
#include "research/space.h"
#include "watch/project_watch.h"

namespace orvu {

/// Files onto the board: one card for each, with the file as its attachment.
void add_research_import_commands(Commands& commands, ResearchSpaces& spaces, ProjectWatch& watch);

}  // namespace orvu
