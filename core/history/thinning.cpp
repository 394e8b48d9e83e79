/*
 * Decides which snapshots outlive a recording, first by age and then by the size of their objects.
 * Both passes rely on entries sorted oldest first, which `add_snapshot` sees to before it calls
 * them. They change only the list; the caller then deletes objects that no entry names.
 */
#include "history/thinning.h"

#include <algorithm>
#include <ranges>
#include <set>
#include <unordered_map>

namespace orvu {
namespace {

constexpr uint64_t hour = 3'600'000;
constexpr uint64_t day = 24 * hour;
constexpr uint64_t recent_age = day;
constexpr uint64_t daily_age = 7 * day;
constexpr uint64_t expiry_age = 90 * day;

// A snapshot from the future, as after a clock change, has age 0. Plain unsigned subtraction would
// wrap round and make it look expired.
uint64_t age_of(const Snapshot& snapshot, uint64_t now) {
  return now > snapshot.time ? now - snapshot.time : 0;
}

/// One UTC hour or day in the life of one file.
struct Bucket {
  std::string file;
  uint64_t width;
  uint64_t number;

  auto operator<=>(const Bucket&) const = default;
};

// With the hour as width, time 7,300,000 falls into number 2. The width is part of the key because
// an hour and a day can have the same number.
Bucket bucket_of(const Snapshot& snapshot, uint64_t now) {
  const uint64_t width = age_of(snapshot, now) >= daily_age ? day : hour;
  return {snapshot.file, width, snapshot.time / width};
}

struct ObjectUse {
  uint64_t size;
  size_t references = 0;
};

}  // namespace

bool has_expired(const Snapshot& snapshot, uint64_t now) {
  return age_of(snapshot, now) >= expiry_age;
}

void thin_by_age(std::vector<Snapshot>& entries, uint64_t now) {
  std::set<Bucket> filled;
  std::vector<Snapshot> kept;
  for (auto newest = entries.rbegin(); newest != entries.rend(); ++newest) {
    Snapshot& entry = *newest;
    if (has_expired(entry, now)) continue;
    const bool is_recent = age_of(entry, now) < recent_age;
    // Going from newest to oldest, the first snapshot to claim a bucket is its newest. Recent ones
    // claim none, so an older one from the same hour can still stay.
    if (is_recent || filled.insert(bucket_of(entry, now)).second) kept.push_back(std::move(entry));
  }
  std::ranges::reverse(kept);
  entries = std::move(kept);
}

void trim_to_budget(std::vector<Snapshot>& entries, uint64_t budget) {
  // The keys point into the entries' own strings, so nothing may be erased before the loop below
  // is done.
  std::unordered_map<std::string_view, ObjectUse> uses;
  uint64_t total = 0;
  for (const Snapshot& entry : entries) {
    if (!entry.object) continue;
    ObjectUse& use = uses.try_emplace(*entry.object, ObjectUse{entry.size}).first->second;
    if (use.references++ == 0) total += use.size;
  }

  auto oldest_kept = entries.begin();
  // With a budget of 100 and objects A (60), B (50), A, the total is 110. Dropping the first A
  // frees nothing, as the last entry still uses it; dropping B leaves 60. An empty list has total
  // 0, so `oldest_kept + 1` is never evaluated for it.
  for (; total > budget && oldest_kept + 1 != entries.end(); ++oldest_kept) {
    if (!oldest_kept->object) continue;
    ObjectUse& use = uses.at(*oldest_kept->object);
    if (--use.references == 0) total -= use.size;
  }
  entries.erase(entries.begin(), oldest_kept);
}

}  // namespace orvu
