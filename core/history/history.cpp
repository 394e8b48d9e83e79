/*
 * Holds one mutex through every operation, because all stores share the one cached index. Listing
 * and reading both start from the loaded entries, and a text is fetched by the object its entry
 * names.
 */
#include "history/history.h"

#include <algorithm>

#include "base/time.h"
#include "history/recording.h"

namespace orvu {

Snapshot History::snapshot(const HistoryStore& store, const std::string& file,
                           std::string_view contents, SnapshotReason reason) {
  const std::lock_guard lock(mutex_);
  return record_snapshot(store, file, contents, reason, unix_milliseconds(), index_);
}

std::vector<Snapshot> History::list(const HistoryStore& store, std::string_view file) {
  const std::lock_guard lock(mutex_);
  std::vector<Snapshot> versions = index_.load(store).entries;
  std::erase_if(versions, [&](const Snapshot& version) { return version.file != file; });
  // Equal times fall back to the ids, compared as text, so "9" comes before "10" in this
  // descending order.
  std::ranges::sort(versions, std::greater(),
                    [](const Snapshot& version) { return std::tie(version.time, version.id); });
  return versions;
}

std::string History::read(const HistoryStore& store, const std::string& id) {
  const std::lock_guard lock(mutex_);
  const std::vector<Snapshot> versions = index_.load(store).entries;
  const auto version = std::ranges::find(versions, id, &Snapshot::id);
  // An entry may exist without a stored text, which fails just like an unknown id.
  if (version == versions.end() || !version->object) throw HistoryError::not_found();
  return read_history_object(store, *version->object);
}

}  // namespace orvu
