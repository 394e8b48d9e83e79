/*
 * Ties a work folder's life on disk to a scope, and checks that a path handed in resolves to
 * something below the common folder.
 */
#include "convert/work_folder.h"

#include "base/file_failures.h"
#include "platform/environment.h"
#include "platform/folders.h"

namespace orvu {

Path convert_dir() {
  return app_cache_folder() / "convert";
}

WorkFolder::WorkFolder(Path path) : path_(std::move(path)) {
  remove_dir_all_retrying(path_);
  create_folders(path_);
}

WorkFolder::~WorkFolder() {
  // What can't be removed only takes up room in the cache.
  if (!kept_) attempt([&] { remove_dir_all_retrying(path_); });
}

Path resolve_staged_path(const Path& path) {
  const auto resolved = try_canonical_path(path);
  if (!resolved) throw Error("Orvu's working copy of the import is gone. Start the import again.");

  const Path home = without_file_name([] { return canonical_path(convert_dir()); });
  // Both sides are canonical, so links and ".." can't disguise a path. The common folder itself is
  // refused too.
  if (*resolved == home || !is_inside(*resolved, home)) {
    throw Error("Orvu only works with its own copies here.");
  }
  return *resolved;
}

}  // namespace orvu
