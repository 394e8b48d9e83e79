#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvu {

/// The preamble lines without which imported `latex` doesn't build. A project with a bibliography
/// gets its citation package from its layout.
std::vector<std::string> needed_packages(std::string_view latex, bool has_bibliography);

}  // namespace orvu
