#pragma once

#include <vector>

#include "history/snapshot.h"

// Which versions a history keeps. `entries` are oldest first, and `now` is in their unit.

namespace orvu {

/// Whether `snapshot` is 90 days old or more.
bool has_expired(const Snapshot& snapshot, uint64_t now);

/// Keeps every version of the last day; then the newest of each file and hour for a week; then of
/// each file and day until it expires.
void thin_by_age(std::vector<Snapshot>& entries, uint64_t now);

/// Drops the oldest entries until the distinct objects fit `budget`. The newest always stays.
void trim_to_budget(std::vector<Snapshot>& entries, uint64_t budget);

}  // namespace orvu
