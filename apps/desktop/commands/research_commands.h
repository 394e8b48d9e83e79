#pragma once

#include "commands/commands.h"
#include "research/space.h"
#include "watch/project_watch.h"

namespace orvu {

/// Boards, their cards and their layout. A command's `project` is a project folder or the library.
void add_research_commands(Commands& commands, ResearchSpaces& spaces, ProjectWatch& watch);

}  // namespace orvu
