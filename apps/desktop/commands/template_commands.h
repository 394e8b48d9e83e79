/*
 * Declares the registration of the commands for templates.
 */
#pragma once

#include "commands/commands.h"

namespace orvu {

void add_template_commands(Commands& commands);

}  // namespace orvu
