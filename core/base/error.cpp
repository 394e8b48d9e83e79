/*
 * Turns error codes and file failures into texts, with a fallback for codes the C library doesn't
 * know.
 */
#include "base/error.h"

#include <cerrno>
#include <cstring>

namespace orvu {

std::string system_error_text(int code) {
  const char* description = strerrordesc_np(code);
  return fmt::format("{} (os error {})", description ? description : "Unknown error", code);
}

// The base class formats `reason` before the member takes it by move.
FileError::FileError(const Path& path, std::string reason, int code)
    : Error("{}: {}", path, reason), path_(path), reason_(std::move(reason)), code_(code) {}

bool FileError::is_missing() const {
  return code_ == ENOENT;
}

}  // namespace orvu
