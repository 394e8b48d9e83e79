#pragma once

#include <string_view>

namespace orvu {

/// Whether a file of this name is one that TeX and its tools leave beside a document.
bool is_tex_byproduct(std::string_view name);

}  // namespace orvu
