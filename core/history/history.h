#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "history/store.h"

namespace orvu {

/// The way to the histories of all projects, which lets one call at a time work on a store.
/// Failures are `HistoryError`s.
class History {
 public:
  /// See `record_snapshot`.
  Snapshot snapshot(const HistoryStore& store, const std::string& file, std::string_view contents,
                    SnapshotReason reason);

  /// The versions of `file`, newest first.
  std::vector<Snapshot> list(const HistoryStore& store, std::string_view file);

  /// The text of one version.
  std::string read(const HistoryStore& store, const std::string& id);

 private:
  std::mutex mutex_;
  HistoryIndexCache index_;
};

}  // namespace orvu
