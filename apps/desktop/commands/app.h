#pragma once

#include "commands/command_line.h"
#include "commands/commands.h"
#include "commands/events.h"

namespace orvu {

/// The state that commands share for as long as Orvu runs. Each member guards itself.
struct App {
  CommandLine command_line;
};

/// Adds every command that needs no window. `app` and `events` must outlive `commands`.
void add_all_commands(Commands& commands, App& app, Events& events);

}  // namespace orvu
