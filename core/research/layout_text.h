#pragma once

#include <string>
#include <string_view>

#include "research/layout.h"

namespace orvu {

/// JSON made for `git diff`: one card or group a line, keys in a fixed order, and numbers with at
/// most two decimals.
std::string format_layout_text(const Layout& layout);

/// A blank text is the default layout. Throws `JsonError`.
Layout parse_layout_text(std::string_view text);

}  // namespace orvu
