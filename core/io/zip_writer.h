#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace orvu {

/// What doesn't fit a ZIP archive without its 64-bit extension.
class ZipLimitError : public Error {
 public:
  using Error::Error;
};

/// Writes the plainest ZIP archive: deflated entries, no extra fields, and one fixed date, so that
/// the same files always give the same bytes. Throws `ZipLimitError`.
class ZipWriter {
 public:
  explicit ZipWriter(std::function<void(std::string_view)> write) : write_(std::move(write)) {}

  /// `name` is UTF-8, with "/" between folders.
  void add(std::string_view name, std::string_view bytes);
  void finish();

 private:
  void emit(std::string_view bytes);

  std::function<void(std::string_view)> write_;
  std::string directory_;
  uint64_t written_ = 0;
  uint64_t entries_ = 0;
};

}  // namespace orvu
