#pragma once

#include "commands/commands.h"
#include "convert/converter.h"

namespace orvu {

/// The commands that all conversions share, and the import of Word and Markdown.
void add_convert_commands(Commands& commands, Converter& converter);

}  // namespace orvu
