/*
 * Turns relative text into paths at two levels of strictness. Normalizing works on the names
 * alone, and joining adds nothing but the folder in front. Resolving starts from the same normal
 * form, then refuses hidden names and asks the disk where links lead.
 */
#include "project/paths.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "platform/folders.h"

namespace orvu {
namespace {

// Indexed by `ProjectPathError::Kind`, so the order must match that enum.
constexpr std::array refusals = {
    "expected a path relative to the project",
    "the path points outside the project",
    "the path is empty",
    "names that start with a dot are hidden from the project",
    "the path leads outside the project through a link",
};

bool is_hidden(const Path& name) {
  return name.native().starts_with('.');
}

}  // namespace

ProjectPathError::ProjectPathError(Kind kind) : Error(refusals[kind]), kind_(kind) {}

Path resolve_project_root(const Path& project) {
  Path folder = canonical_path(project);
  if (!is_folder(folder)) throw Error("{} isn't a folder.", folder);
  return folder;
}

Path normalize_relative_path(std::string_view relative) {
  if (relative.starts_with('/')) throw ProjectPathError(ProjectPathError::NotRelative);
  // System calls stop at a NUL, so "main.tex\0.png" would pass for an image by its extension and
  // open "main.tex".
  if (relative.find('\0') != relative.npos) throw Error("a path can't contain a NUL character");
  std::vector<std::string_view> names;
  for (const std::string_view name : split(relative, "/")) {
    if (name == "..") {
      // In "a/../../b" the first ".." removes "a" and the second finds nothing left to remove.
      if (names.empty()) throw ProjectPathError(ProjectPathError::Outside);
      names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
  }
  if (names.empty()) throw ProjectPathError(ProjectPathError::Empty);
  return join(names, "/");
}

std::optional<Path> try_normalize_relative_path(std::string_view relative) {
  std::optional<Path> normalized;
  attempt([&] { normalized = normalize_relative_path(relative); });
  return normalized;
}

Path join_project_path(const Path& folder, std::string_view relative) {
  return folder / normalize_relative_path(relative);
}

Path resolve_project_path(const Path& folder, std::string_view relative) {
  const Path names = normalize_relative_path(relative);
  if (std::ranges::any_of(names, is_hidden)) throw ProjectPathError(ProjectPathError::Hidden);
  const auto root = try_canonical_path(folder);
  if (!root || !stays_inside(*root / names, *root)) {
    throw ProjectPathError(ProjectPathError::ThroughLink);
  }
  return *root / names;
}

bool stays_inside(const Path& target, const Path& folder) {
  // Climbs to the nearest entry that exists, so a new file is judged by the folder that would hold
  // it. A dangling link counts as an entry, and then has no canonical path.
  Path nearest = target;
  while (nearest.has_relative_path() && !entry_exists(nearest)) nearest = nearest.parent_path();
  const auto real = try_canonical_path(nearest);
  return real && is_inside(*real, folder);
}

Path project_data_folder(const Path& project) {
  return project / ".orvu";
}

Path project_build_folder(const Path& project) {
  return project_data_folder(project) / "build";
}

}  // namespace orvu
