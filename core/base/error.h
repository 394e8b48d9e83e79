#pragma once

#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "base/path.h"

namespace orvu {

/// A failure whose text is meant for the user. Any other exception is a fault of the program.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : runtime_error(message) {}

  template <class First, class... Rest>
  Error(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest)
      : runtime_error(
            fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...)) {}
};

/// The untranslated text of an `errno` value: "No such file or directory (os error 2)".
/// The interface recognises a missing file by that ending.
std::string system_error_text(int code);

/// A failed operation on a file or program. Its text is "{path}: {reason}".
class FileError : public Error {
 public:
  FileError(const Path& path, int code) : FileError(path, system_error_text(code), code) {}
  FileError(const Path& path, std::string reason, int code = 0);

  const Path& path() const { return path_; }
  const std::string& reason() const { return reason_; }
  /// The `errno` value, or 0 when the system had no part in the failure.
  int code() const { return code_; }
  bool is_missing() const;

 private:
  Path path_;
  std::string reason_;
  int code_;
};

/// Runs `operation`; a `FileError` from it names `shown` instead of the path that was really used.
auto naming_file(const Path& shown, auto&& operation) {
  try {
    return operation();
  } catch (const FileError& error) {
    throw FileError(shown, error.reason(), error.code());
  }
}

/// Runs `operation`, whose failure the caller can live with, and tells whether it succeeded.
bool attempt(auto&& operation) {
  try {
    operation();
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace orvu
