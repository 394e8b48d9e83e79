/*
 * Declares the registration of the snippet and diagram commands.
 */
#pragma once

#include "commands/commands.h"
#include "snippet/renderer.h"

namespace orvu {

void add_snippet_commands(Commands& commands, SnippetState& snippets, TexLocator& tex);

}  // namespace orvu
