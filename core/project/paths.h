#pragma once

#include <optional>
#include <string_view>

#include "base/error.h"

// The gate through which text from the interface becomes a path on the disk.

namespace orvu {

/// Why a project-relative path is refused. The text names no path.
class ProjectPathError : public Error {
 public:
  enum Kind { NotRelative, Outside, Empty, Hidden, ThroughLink };

  explicit ProjectPathError(Kind kind);
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

/// The canonical form of a project's folder. Throws `Error` when it is missing or no folder.
Path resolve_project_root(const Path& project);

/// The names of `relative` with "." dropped and ".." applied; never empty. Reads no disk.
/// Throws `ProjectPathError`, or `Error` for a NUL.
Path normalize_relative_path(std::string_view relative);
/// Like `normalize_relative_path`, with nothing in place of a refusal.
std::optional<Path> try_normalize_relative_path(std::string_view relative);

/// `relative` below `folder` by the names alone: dot names pass and links are not examined.
Path join_project_path(const Path& folder, std::string_view relative);

/// For paths that the user names: also refuses dot names and links that lead out of `folder`.
/// The item need not exist.
Path resolve_project_path(const Path& folder, std::string_view relative);

/// Whether `target` stays inside the canonical `folder` when its links are followed, as far as it
/// exists. A dangling link does not.
bool stays_inside(const Path& target, const Path& folder);

/// The hidden folder in which Orvu keeps a project's working data, and the part of it for builds.
Path project_data_folder(const Path& project);
Path project_build_folder(const Path& project);

}  // namespace orvu
