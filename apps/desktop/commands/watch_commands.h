/*
 * Declares the registration of the commands that watch projects.
 */
#pragma once

#include "commands/commands.h"
#include "commands/events.h"
#include "watch/project_watch.h"

namespace orvu {

void add_watch_commands(Commands& commands, ProjectWatch& watch, Events& events);

}  // namespace orvu
