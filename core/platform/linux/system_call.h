#pragma once

#include <cerrno>

#include "base/error.h"

namespace orvu {

/// Whether a C call would see only the start of `path`.
inline bool holds_nul(const Path& path) {
  return path.native().find('\0') != std::string::npos;
}

/// `path` for a C call.
inline const char* c_path(const Path& path) {
  if (holds_nul(path)) throw FileError(path, "file name contained an unexpected NUL byte", EINVAL);
  return path.c_str();
}

/// The result of `call`, which is made again for as long as a signal interrupts it.
auto uninterrupted(auto&& call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

/// The result of a system call on `path`, unless it reports a failure.
template <class Result>
Result checked(Result result, const Path& path) {
  if (result < 0) throw FileError(path, errno);
  return result;
}

}  // namespace orvu
