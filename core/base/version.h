#pragma once

#include <string_view>

namespace orvu {

/// This program's version, such as "0.5.1". The text lies in one place of the executable, which
/// is all that reads it.
std::string_view orvu_version();

}  // namespace orvu
