/*
 * Keeps one watcher and a count of its starts, both behind a mutex. Paths are resolved before the
 * lock is taken, so a start whose folder can't be resolved fails there and leaves the running
 * watch alone.
 */
#include "watch/project_watch.h"

#include "platform/folders.h"

namespace orvu {

void ProjectWatch::start(const Path& project, Watcher::Listener listener) {
  const Path root = canonical_path(project);
  const std::lock_guard lock(mutex_);
  if (active_ && active_->root() == root) {
    ++starts_;
    return;
  }
  try {
    // The old watcher is destroyed before the new one is made, so a failure here leaves no watch
    // at all.
    active_.emplace(root, std::move(listener));
    starts_ = 1;
  } catch (const FileError& error) {
    throw Error("Couldn't watch {} for changes: {}", root, error.reason());
  }
}

void ProjectWatch::stop(const Path& project) {
  const auto root = try_canonical_path(project);
  const std::lock_guard lock(mutex_);
  if (!active_ || (root && active_->root() != *root)) return;
  if (!root || --starts_ == 0) active_.reset();
}

void ProjectWatch::remember_written_contents(const Path& file, std::string_view bytes,
                                             OwnWrite kind) {
  const std::lock_guard lock(mutex_);
  if (active_) active_->remember(file, bytes, kind);
}

void ProjectWatch::remember_removal(const Path& file) {
  const std::lock_guard lock(mutex_);
  if (active_) active_->remember_removal(file);
}

}  // namespace orvu
