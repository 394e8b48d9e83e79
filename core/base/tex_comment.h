#pragma once

#include <string>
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

/// `text` with every comment removed. Each line of the result ends with a line feed, so the lines
/// keep their numbers; a carriage return before a line feed goes with it.
inline std::string strip_tex_comments(std::string_view text) {
  std::string stripped;
  stripped.reserve(text.size());
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == text.npos ? std::string_view() : text.substr(end + 1);
    if (end != text.npos && line.ends_with('\r')) line.remove_suffix(1);
    stripped += cut_tex_comment(line);
    stripped += '\n';
  }
  return stripped;
}

}  // namespace orvu
