#pragma once

#include "commands/commands.h"
#include "research/space.h"

namespace orvu {

/// Showing and opening what a card refers to: its saved page, its attachment, its address.
void add_research_material_commands(Commands& commands, ResearchSpaces& spaces);

}  // namespace orvu
