#pragma once

#include "commands/commands.h"
#include "research/space.h"
#include "watch/project_watch.h"

namespace orvu {

/// The page behind a link card: its title, description, site, preview and readable copy.
void add_research_fetch_commands(Commands& commands, ResearchSpaces& spaces, ProjectWatch& watch);

}  // namespace orvu
