/*
 * Declares the registration of the card text and topic commands.
 */
#pragma once

#include "commands/commands.h"
#include "research/space.h"

namespace orvu {

void add_topic_commands(Commands& commands, ResearchSpaces& spaces);

}  // namespace orvu
