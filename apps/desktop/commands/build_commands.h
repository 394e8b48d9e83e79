/*
 * Declares the function that registers the compile and clean commands.
 */
#pragma once

#include "commands/commands.h"
#include "commands/events.h"
#include "compile/compiler_slot.h"

namespace orvu {

// The handlers keep references to `slot`, `tex` and `events`, which must outlive `commands`.
void add_build_commands(Commands& commands, CompilerSlot& slot, TexLocator& tex, Events& events);

}  // namespace orvu
