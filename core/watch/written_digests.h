#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "watch/changes.h"

namespace orvu {

/// Tells Orvu's own saves from the work of other programs, by what the files hold. Thread-safe.
class WrittenDigests {
 public:
  void remember(const std::string& key, std::string_view bytes);

  /// Drops the modifications that left a file as it is remembered. The memory follows the other
  /// changes: to a new name, to new contents, or away.
  void drop_own_writes(const Path& root, std::vector<ProjectChange>& changes);

 private:
  /// Brings the memory up to date with `change`, and tells whether that was news.
  bool absorb(const Path& root, const ProjectChange& change);

  std::mutex mutex_;
  std::unordered_map<std::string, std::string> digests_;
};

}  // namespace orvu
