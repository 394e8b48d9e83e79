#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

// Paths and names as the user gives them in the file tree. `project` is a canonical folder, and a
// refused path is an `Error` that reads "{path}: {reason}".

namespace orvu {

/// The place for something new: `path` without the white space around it.
Path resolve_new_entry(const Path& project, std::string_view path);

/// The entry of exactly this name if there is one, since a name may end in a blank; otherwise
/// like `resolve_new_entry`.
Path resolve_existing_entry(const Path& project, std::string_view path);

/// For a name that a program such as Git reported: taken as it stands, dot names included, except
/// within ".git" and ".orvu". The entry itself may be a link that leads anywhere.
Path resolve_exact_entry(const Path& project, std::string_view path);

/// Throws `Error` when the last name of `path` is blank or would not travel to other systems.
void validate_file_name(const Path& path);

/// `path` as the interface knows it: below `project`, with "/" between its names.
std::string relative_display_path(const Path& project, const Path& path);

}  // namespace orvu
