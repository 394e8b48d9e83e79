#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "watch/changes.h"

namespace orvu {

/// What a write of Orvu's leaves unreported.
enum class OwnWrite {
  /// A change of the file: a file that the write creates is still reported, because the lists of
  /// the project's files learn of new files that way.
  Save,
  /// Its creation as well, for writers that bring the views up to date themselves.
  Quiet,
};

/// Tells Orvu's own saves from the work of other programs, by what the files hold. Thread-safe.
class WrittenDigests {
 public:
  void remember(const std::string& key, std::string_view bytes, OwnWrite kind = OwnWrite::Save);

  /// Announces that Orvu is about to take the file away; its removal is then no news.
  void remember_removal(const std::string& key);

  /// Drops the modifications that left a file as it is remembered, the creations of quiet writes
  /// that did so too, and the removals that were announced. The memory follows the other changes:
  /// to a new name, to new contents, or away.
  void drop_own_writes(const Path& root, std::vector<ProjectChange>& changes);

 private:
  /// Brings the memory up to date with `change`, and tells whether that was news.
  bool absorb(const Path& root, const ProjectChange& change);

  struct Written {
    std::string digest;
    /// Whether the file's creation is still expected from a quiet write.
    bool quiet = false;
  };

  std::mutex mutex_;
  std::unordered_map<std::string, Written> digests_;
  std::unordered_set<std::string> removals_;
};

}  // namespace orvu
