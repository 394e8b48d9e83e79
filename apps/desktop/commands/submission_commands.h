/*
 * Declares the registration of the commands that plan and write submissions.
 */
#pragma once

#include "commands/commands.h"

namespace orvu {

void add_submission_commands(Commands& commands);

}  // namespace orvu
