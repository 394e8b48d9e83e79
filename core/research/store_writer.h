#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "base/path.h"
#include "platform/replace_file.h"

// How the research store puts a file in place: whole or not at all, its folders made as needed.

namespace orvu {

/// Told of a write just before it happens, so that the watcher doesn't take it for an outside
/// change. May be empty.
using WriteNotice = std::function<void(const Path& target, std::string_view bytes)>;

/// Told, for the same reason, of a file that is about to be moved away. May be empty.
using RemovalNotice = std::function<void(const Path& target)>;

void write_file_with_saving_temp(const Path& target, std::string_view bytes,
                                 const WriteNotice& notice);

/// The same for several files at once, put in place in the order given (see `replace_files`):
/// sets in `failures` what left a file as it was, and leaves alone those whose failure is set.
void write_files_with_saving_temp(std::span<const Replacement> files, const WriteNotice& notice,
                                  std::span<std::exception_ptr> failures);

/// The same for the contents of the regular file `source`. The copy doesn't get its mode.
void copy_file_with_saving_temp(const Path& source, const Path& target);

/// Removes the temporary file that a write of `target` left when it was cut short, once it has
/// lain untouched for far longer than any write takes. Never fails.
void remove_left_saving_temp(const Path& target);

/// The name of the file whose temporary file is named `name`, if it is one.
std::optional<std::string_view> saving_temp_target(std::string_view name);

/// Makes the folder in which the file `target` is to lie.
void create_folder_of(const Path& target);

}  // namespace orvu
