#pragma once

#include "commands/commands.h"

namespace orvu {

/// Exporting the PDF that the preview holds, which arrives as the call's body. Printing needs a
/// window, so the shell answers `print_pdf` itself.
void add_pdf_output_commands(Commands& commands);

/// The PDF that a call carries as its body, or `Error` when there is none.
std::string_view read_pdf_body(const Call& call);

}  // namespace orvu
