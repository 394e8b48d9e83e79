/*
 * Declares the language server commands; server and events must outlive them.
 */
#pragma once

#include "commands/commands.h"
#include "commands/events.h"
#include "lsp/language_server.h"

namespace orvu {

void add_language_server_commands(Commands& commands, LanguageServer& server, Events& events);

}  // namespace orvu
