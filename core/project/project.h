#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/listing.h"

// Opening a project, and reading and saving its files. `project` is always a canonical folder, and
// failures name a file as the caller did.

namespace orvu {

struct ProjectInfo {
  Path dir;
  std::string name;
  std::vector<ProjectFile> files;
  /// The main file.
  std::optional<std::string> root;

  static constexpr auto record() {
    return Record{"ProjectInfo", Field{"dir", &ProjectInfo::dir}, Field{"name", &ProjectInfo::name},
                  Field{"files", &ProjectInfo::files}, Field{"root", &ProjectInfo::root}};
  }
};

/// Lists the project, after removing what writes cut short long ago left behind.
ProjectInfo open_project(const Path& project);

/// The file's UTF-8 text, with its byte-order mark and line endings as they are.
std::string read_project_text(const Path& project, std::string_view path);

/// The file that a save of `path` replaces: the file at that name, or the final target of a link
/// there, so that the link stays a link and the file that was read gets the text. Throws
/// `FileError`, naming `path`, for a link that leads to nothing.
Path project_save_target(const Path& project, std::string_view path);

/// Replaces the file (a link's target, in its own folder), or creates it in an existing folder.
/// A failure leaves it as it was.
void write_project_text(const Path& project, std::string_view path, std::string_view contents);

/// Moves the file that a save of `path` replaces (a link's final target) to the Trash, and writes
/// `contents` in its place, so that a link stays a link.
void trash_and_write_project_text(const Path& project, std::string_view path,
                                  std::string_view contents);

/// How a save's target is named to the writer: from the home folder as "~/…" where it lies there.
std::string shown_save_target(const Path& target);

/// The bytes of a PNG, JPEG or PDF file of at most 32 MiB.
std::string read_figure(const Path& project, std::string_view path);

/// The bytes of a file below the project's build folder.
std::string read_build_output(const Path& project, std::string_view file);

/// The folder in which to propose new projects.
std::optional<Path> default_projects_folder();

}  // namespace orvu
