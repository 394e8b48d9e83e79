#pragma once

#include <string_view>

namespace orvu {

/// `line` up to its first "%" that no backslash escapes.
constexpr std::string_view cut_tex_comment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '%') return line.substr(0, i);
    if (line[i] == '\\') ++i;
  }
  return line;
}

}  // namespace orvu
