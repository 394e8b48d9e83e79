#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

namespace orvu {

inline constexpr std::uint64_t max_unpacked_bytes = 500 * 1024 * 1024;
inline constexpr std::uint64_t max_unpacked_files = 20'000;

enum class ArchiveFault {
  NotAnArchive,
  Damaged,
  UnsafePath,
  LinkEntry,
  PasswordProtected,
  CompiledPdf,
  TooLarge,
  TooManyFiles,
  EmptyArchive,
  SharedPath,
};

/// What an archive's content is refused for. A file that can't be accessed is a `FileError`.
class ArchiveError : public Error {
 public:
  /// `entry` is the name that `UnsafePath` and `LinkEntry` quote; `SharedPath` quotes `entry` and
  /// `other`, two entries that would land on one path.
  explicit ArchiveError(ArchiveFault fault, std::string entry = "", std::string other = "");

  ArchiveFault fault() const { return fault_; }
  /// The sentence for the user who picked the file `archive_name`.
  std::string message_for(std::string_view archive_name) const;

 private:
  ArchiveFault fault_;
  std::string entry_;
  std::string other_;
};

}  // namespace orvu
