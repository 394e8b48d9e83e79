/*
 * Sorts paths by their names alone, so a path that is already gone can still be classified. Both
 * public functions split the path into names below the root, then test for the repository before
 * the name filters.
 */
#include "watch/watch_paths.h"

#include "base/text.h"
#include "project/byproducts.h"
#include "project/listing.h"
#include "watch/scan.h"

namespace orvu {
namespace {

using Names = std::vector<std::string>;

Names names_below(const Path& root, const Path& path) {
  Names names;
  for (const Path& name : path.lexically_relative(root)) {
    // The root relative to itself is ".", and a trailing slash yields an empty name; without both,
    // the root gives an empty list.
    if (!name.empty() && name != ".") names.push_back(name.native());
  }
  return names;
}

bool is_in_repository(const Names& names) {
  return !names.empty() && names.front() == ".git";
}

/// The parts of a repository that change without changing its state.
bool is_repository_noise(const Names& names) {
  const bool in_bulk = names.size() > 1 && is_one_of(names[1], {"lfs", "logs", "hooks", "objects"});
  return in_bulk || names.back().ends_with(".lock");
}

}  // namespace

WatchPathClass classify_watch_path(const Path& root, const Path& path) {
  using enum WatchPathClass::Kind;
  if (!is_inside(path, root)) return {Ignored};
  const Names names = names_below(root, path);
  if (names.empty()) return {Relative};
  if (is_in_repository(names)) return {is_repository_noise(names) ? Ignored : Repository};
  if (std::ranges::any_of(names, is_unwatched_name) || is_tex_byproduct(names.back())) {
    return {Ignored};
  }
  return {Relative, join(names, "/")};
}

bool is_watched_folder(const Path& root, const Path& folder) {
  const Names names = names_below(root, folder);
  if (is_in_repository(names)) return !is_repository_noise(names);
  // A folder of n names has scan depth n - 1 and is listed while n - 1 < max_folder_depth, so this
  // bound matches the scan's.
  return std::ssize(names) <= max_folder_depth && std::ranges::none_of(names, is_unwatched_name);
}

}  // namespace orvu
