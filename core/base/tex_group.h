#pragma once

#include <optional>
#include <string_view>

#include "base/text.h"

namespace orvu {

struct BracedArgument {
  std::string_view content;
  /// What follows the closing brace.
  std::string_view rest;
};

/// The group with which `text` starts, white space aside; nothing when there is none or it never
/// closes. As in TeX, "\{" and "\}" neither open nor close one.
inline std::optional<BracedArgument> read_braced_argument(std::string_view text) {
  text = trim_start(text);
  if (!consume_prefix(text, "{")) return std::nullopt;
  size_t depth = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '{') {
      ++depth;
    } else if (text[i] == '}' && --depth == 0) {
      return BracedArgument{text.substr(0, i), text.substr(i + 1)};
    }
  }
  return std::nullopt;
}

}  // namespace orvu
