#include "tex/log_error.h"

#include "base/text.h"

namespace orvu {

std::optional<LogError> parse_log_error(std::string_view log_line) {
  // TeX always names the file by a path, which tells an error from text that looks like one.
  if (!log_line.starts_with('/') && !log_line.starts_with('.')) return std::nullopt;
  for (size_t at = log_line.find(':'); at != log_line.npos; at = log_line.find(':', at + 1)) {
    const auto rest = split_once(log_line.substr(at + 1), ":");
    const auto line = rest ? parse_number<uint64_t>(rest->first) : std::nullopt;
    if (line) return LogError{log_line.substr(0, at), *line, trim(rest->second)};
  }
  return std::nullopt;
}

bool is_error_line(std::string_view log_line) {
  return log_line.starts_with("! ") || parse_log_error(log_line);
}

}  // namespace orvu
