#pragma once

#include <string>
#include <string_view>

#include "history/store.h"

namespace orvu {

/// Adds `contents` to the history of `file`, thins the store and answers the snapshot. When the
/// file's latest snapshot holds these contents already, that one is the answer. A damaged index is
/// set aside together with its objects. Throws `HistoryError`; calls must not overlap.
Snapshot record_snapshot(const HistoryStore& store, const std::string& file,
                         std::string_view contents, SnapshotReason reason, uint64_t now);

/// As above, reading the index through `cache` and leaving the new one there.
Snapshot record_snapshot(const HistoryStore& store, const std::string& file,
                         std::string_view contents, SnapshotReason reason, uint64_t now,
                         HistoryIndexCache& cache);

}  // namespace orvu
