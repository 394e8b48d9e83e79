#pragma once

#include "base/enum_names.h"

namespace orvu {

/// Each engine's name is also that of its program.
enum class Engine { Pdflatex, Xelatex, Lualatex };
constexpr auto enum_names(Engine) {
  return std::array{"pdflatex", "xelatex", "lualatex"};
}

}  // namespace orvu
