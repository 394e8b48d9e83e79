// The commands that the shell answers itself. Those named "plugin:…" are all that a page may do to
// windows, dialogs and the desktop; any other name with that prefix is refused.
#pragma once

#include "commands/commands.h"
#include "shell/windows.h"

namespace orvu {

/// Quitting, the calling window, events between pages, links, the clipboard and dropped files.
void add_window_commands(Commands& commands, Windows& windows);

/// File pickers and message boxes, modal to the calling window.
void add_dialog_commands(Commands& commands, Windows& windows);

/// The updater of `config` (see `updater_config`): checks, downloads, installs and restarts.
void add_updater_commands(Commands& commands, Windows& windows, const Json& config);

}  // namespace orvu
