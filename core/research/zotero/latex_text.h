#pragma once

#include <string>
#include <string_view>

namespace orvu {

/// A BibTeX value as plain Unicode: braces and unknown commands go, the common accents and special
/// letters become characters, and white space is collapsed.
std::string latex_to_text(std::string_view latex);

}  // namespace orvu
