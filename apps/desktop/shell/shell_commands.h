// The commands that the shell answers itself. Those named "plugin:…" are all that a page may do to
// windows, dialogs and the desktop; any other name with that prefix is refused.
#pragma once

#include "commands/commands.h"
#include "research/space.h"
#include "shell/windows.h"

namespace orvu {

/// Quitting, the calling window, events between pages, links, the clipboard and dropped files.
void add_window_commands(Commands& commands, Windows& windows);

/// The research window: opening it (or bringing it forward), focusing the main window from it,
/// and putting the board back by closing it.
void add_research_window_commands(Commands& commands, Windows& windows, ResearchSpaces& spaces);

/// `clipboard_read` and `clipboard_image`: what the clipboard holds, for capturing it.
void add_clipboard_commands(Commands& commands);

/// File pickers and message boxes, modal to the calling window.
void add_dialog_commands(Commands& commands, Windows& windows);

/// `print_pdf`: the system's print dialog, modal to the calling window, which prints the PDF that
/// the call carries on the printer chosen there. Cancelling it is no failure.
void add_print_commands(Commands& commands, Windows& windows);

/// The updater of `config` (see `updater_config`): checks, downloads, installs and restarts.
void add_updater_commands(Commands& commands, Windows& windows, const Json& config);

}  // namespace orvu
