#pragma once

#include <string>
#include <string_view>

namespace orvu {

/// Pandoc's LaTeX without what only Pandoc's own preamble would understand, and with the text of
/// each list item on the line of its `\item`.
std::string tidy_imported_latex(std::string_view latex);

}  // namespace orvu
