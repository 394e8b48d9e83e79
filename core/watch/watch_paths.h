#pragma once

#include <string>

#include "base/path.h"

// Which paths of a project matter to its watcher. Only the names count; no disk is read.

namespace orvu {

struct WatchPathClass {
  enum Kind { Relative, Repository, Ignored };

  Kind kind;
  /// For `Relative`: the path's key in a scan, which is empty for the project's own folder.
  std::string key;
};

WatchPathClass classify_watch_path(const Path& root, const Path& path);

/// Whether anything inside `folder` can matter.
bool is_watched_folder(const Path& root, const Path& folder);

}  // namespace orvu
