#pragma once

#include <cstdint>
#include <span>

#include "base/error.h"

namespace orvu {

/// Packed bytes that are corrupt or cut off. Its text is the decoder's reason.
class CorruptData : public Error {
 public:
  using Error::Error;
};

/// Bytes that are unpacked as they are read, and whose claimed size is never trusted.
class PackedData {
 public:
  /// Fills the beginning of `buffer` and tells how much; 0 at the end. Throws `CorruptData`.
  virtual std::size_t read(std::span<char> buffer) = 0;

  /// Writes the rest to a fresh file in the place of any at `target`, and answers its size.
  /// More than `limit` bytes are the `ArchiveError` `TooLarge`; a failure to read or to write is a
  /// `FileError` about `target`. Either may leave a partial file.
  std::uint64_t write_to(const Path& target, std::uint64_t limit);

  /// Passes over the rest and answers its size. Throws `ArchiveError`: `TooLarge` or `Damaged`.
  std::uint64_t discard(std::uint64_t limit);

 protected:
  ~PackedData() = default;
};

}  // namespace orvu
