#pragma once

#include "commands/commands.h"
#include "commands/events.h"
#include "pandoc/installer.h"

namespace orvu {

/// `release` is what an install downloads; nothing on a computer for which there is none.
void add_pandoc_commands(Commands& commands, PandocInstaller& installer,
                         const std::optional<PandocRelease>& release, Events& events);

}  // namespace orvu
