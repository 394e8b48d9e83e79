#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace orvu {

/// Replaces `target` with `bytes`, or leaves it untouched and throws `FileError`.
/// A reader sees the old file or the new one, also after a power cut.
///
/// The bytes pass through the hidden sibling "." + name + `suffix`. The file keeps its mode, and
/// one that isn't writable is refused. A link at `target` is replaced, never followed. Writes of
/// one target take turns.
void replace_file(const Path& target, std::string_view bytes, std::string_view suffix);

/// The same for contents that `write` produces in pieces. It may throw to give up.
void replace_file_with(const Path& target, std::string_view suffix,
                       const std::function<void(OutputFile&)>& write);

/// The same for the contents of the file `source`.
void replace_file_with_copy(const Path& target, const Path& source, std::string_view suffix);

struct Replacement {
  Path target;
  std::string_view bytes;
  /// When set, the target is replaced only if it is still this file, as `file_info` tells it.
  std::optional<FileInfo> expected = {};
};

/// The failure of a replacement whose target is no longer the file it expected.
class TargetChanged : public FileError {
 public:
  explicit TargetChanged(const Path& target)
      : FileError(target, "the file changed while it was being saved") {}
};

/// Replaces each target as `replace_file` does, in the order given, and sets in `failures` the
/// failure that left it untouched. Files whose failure is set already are left alone. Every new
/// file is on the disk before the first takes its target's place, and each folder is flushed once
/// after the last, so that a batch of small files costs far less than saving them one by one.
void replace_files(std::span<const Replacement> files, std::string_view suffix,
                   std::span<std::exception_ptr> failures);

/// Removes the temporary file that a replacement of `target` left when it was cut short, such as
/// by a crash between its writes and its renames. Only a regular file, never a link, and only one
/// that no one has changed for `idle`, so that no writer can still be at it. Never fails: a file
/// that can't be removed stays.
void remove_left_temporary(const Path& target, std::string_view suffix, std::chrono::seconds idle);

/// Runs `step` for each index whose failure isn't set yet, and sets it to what `step` throws.
void for_each_unfailed(std::span<std::exception_ptr> failures,
                       const std::function<void(size_t index)>& step);

}  // namespace orvu
