#pragma once

#include "commands/commands.h"

namespace orvu {

/// Exporting and printing the PDF that the preview holds, which arrives as the call's body.
void add_pdf_output_commands(Commands& commands);

}  // namespace orvu
