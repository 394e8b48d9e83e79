/*
 * Declares the registration of the TeX toolchain commands.
 */
#pragma once

#include "commands/commands.h"
#include "commands/events.h"
#include "tex/toolchain.h"

namespace orvu {

void add_toolchain_commands(Commands& commands, TexTools& tools, Events& events);

}  // namespace orvu
