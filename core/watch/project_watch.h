#pragma once

#include <mutex>
#include <optional>
#include <string_view>

#include "watch/watcher.h"

namespace orvu {

/// The watch of the open project; there is at most one. Each start of a folder is ended by a stop
/// of its own, so that one who stops watching doesn't end the watch of another. Thread-safe.
class ProjectWatch {
 public:
  /// Watches `project` in place of any other folder; if it is watched already, the watch goes on
  /// with its first listener. Every change after the return is reported. Throws `Error`.
  void start(const Path& project, Watcher::Listener listener);

  /// Ends one start of the watch, unless `project` is some other folder that exists. A folder
  /// that is gone ends it whole.
  void stop(const Path& project);

  /// Call this before replacing a file, so that the write isn't reported as an outside change.
  /// `file` begins with the canonical project folder; any other is passed over.
  void remember_written_contents(const Path& file, std::string_view bytes,
                                 OwnWrite kind = OwnWrite::Save);

  /// Call this before taking a file away, so that its removal isn't reported either.
  void remember_removal(const Path& file);

 private:
  std::mutex mutex_;
  std::optional<Watcher> active_;
  int starts_ = 0;
};

}  // namespace orvu
