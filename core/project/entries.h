#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

// Making, moving and removing a project's files and folders. `project` is a canonical folder.
// Nothing here replaces or destroys an entry. Failures are `Error`s; a text result is the entry's
// project-relative path.

namespace orvu {

/// Each of these makes an empty entry, and the folders above it.
std::string create_project_file(const Path& project, std::string_view path);
std::string create_project_folder(const Path& project, std::string_view path);

/// Renames or moves a file or folder, making the folders above `to`.
std::string rename_project_entry(const Path& project, std::string_view from, std::string_view to);

/// Who named an entry: see `resolve_existing_entry` and `resolve_exact_entry`.
enum class NamedBy { User, Program };

/// Moves one file, link or folder to the Trash.
void trash_project_paths(const Path& project, std::string_view path, NamedBy named_by);

/// Shows the entry in the system's file manager.
void reveal_project_entry(const Path& project, std::string_view path);

}  // namespace orvu
