/*
 * Declares the commands that open, read and write a project's files; `watch` must outlive
 * `commands`.
 */
#pragma once

#include "commands/commands.h"
#include "watch/project_watch.h"

namespace orvu {

void add_project_commands(Commands& commands, ProjectWatch& watch);

}  // namespace orvu
