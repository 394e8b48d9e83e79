#pragma once

#include "commands/commands.h"
#include "commands/events.h"
#include "git/runner.h"

namespace orvu {

/// Status, branches, commits, set-up, and the exchange with a server.
void add_git_commands(Commands& commands, git::GitRunner& runner, Events& events);

}  // namespace orvu
