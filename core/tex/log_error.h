#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvu {

/// An error as TeX reports it under `-file-line-error`: "FILE:LINE: message".
struct LogError {
  std::string_view file;
  uint64_t line;
  std::string_view message;
};

std::optional<LogError> parse_log_error(std::string_view log_line);

/// Whether TeX reports an error on this line of its log, with a place or without one.
bool is_error_line(std::string_view log_line);

}  // namespace orvu
