#include "history/recording.h"

#include <algorithm>
#include <ranges>
#include <unordered_set>

#include "history/thinning.h"
#include "platform/folders.h"
#include "platform/replace_file.h"

namespace orvu {
namespace {

constexpr std::string_view temporary_suffix = ".writing";

Path set_aside(const Path& path, uint64_t now) {
  Path aside = fmt::format("{}.damaged-{}", path.native(), now);
  rename_retrying(path, aside);
  return aside;
}

/// The index, or a fresh one in place of a damaged one. Then `objects_aside` names the folder that
/// the damaged one's texts went to.
HistoryIndex load_or_restart_index(const HistoryStore& store, uint64_t now,
                                   HistoryIndexCache& cache, std::optional<Path>& objects_aside) {
  try {
    return cache.load(store);
  } catch (const HistoryError& error) {
    if (error.kind() != HistoryError::Damaged) throw;
  }
  // The objects go first: left without an index, they would be cleared away as unused.
  if (entry_exists(store.objects_folder())) objects_aside = set_aside(store.objects_folder(), now);
  set_aside(store.index_file(), now);
  return {};
}

/// The name of an object that holds `contents`, written if there was none.
std::string store_object(const HistoryStore& store, std::string_view contents) {
  create_folders(store.objects_folder());
  const std::string first_name = history_object_name(contents);
  for (int clashes = 0;; ++clashes) {
    std::string name = clashes == 0 ? first_name : fmt::format("{}-{}", first_name, clashes);
    const Path object = store.objects_folder() / name;
    if (!entry_exists(object)) {
      replace_file(object, contents, temporary_suffix);
      return name;
    }
    if (read_file(object) == contents) return name;
  }
}

const Snapshot* latest_snapshot(const HistoryIndex& index, const std::string& file) {
  const auto latest =
      std::ranges::find(index.entries.rbegin(), index.entries.rend(), file, &Snapshot::file);
  return latest == index.entries.rend() ? nullptr : &*latest;
}

void remove_unused_objects(const HistoryStore& store, const HistoryIndex& index) {
  std::unordered_set<std::string_view> used;
  for (const Snapshot& entry : index.entries) {
    if (entry.object) used.insert(*entry.object);
  }
  for (const FolderEntry& object : try_list_folder(store.objects_folder())) {
    // One that stays only takes up room, and the next recording tries again.
    if (!used.contains(object.name)) {
      attempt([&] { remove_file(store.objects_folder() / object.name); });
    }
  }
}

void add_snapshot(const HistoryStore& store, HistoryIndex index, const Snapshot& snapshot,
                  HistoryIndexCache& cache) {
  index.project = lossy_utf8(store.project.native());
  index.entries.push_back(snapshot);
  std::ranges::stable_sort(index.entries, {}, &Snapshot::time);
  thin_by_age(index.entries, snapshot.time);
  trim_to_budget(index.entries, store.budget);
  std::string text = dump_json(encode_json(index));
  replace_file(store.index_file(), text, temporary_suffix);
  remove_unused_objects(store, index);
  cache.remember(store, std::move(text), std::move(index));
}

}  // namespace

Snapshot record_snapshot(const HistoryStore& store, const std::string& file,
                         std::string_view contents, SnapshotReason reason, uint64_t now) {
  HistoryIndexCache cache;
  return record_snapshot(store, file, contents, reason, now, cache);
}

Snapshot record_snapshot(const HistoryStore& store, const std::string& file,
                         std::string_view contents, SnapshotReason reason, uint64_t now,
                         HistoryIndexCache& cache) {
  try {
    std::optional<Path> objects_aside;
    HistoryIndex index = load_or_restart_index(store, now, cache, objects_aside);
    const std::string object = store_object(store, contents);
    // An expired snapshot would be gone with the next recording, and so can't stand for this one.
    const Snapshot* latest = latest_snapshot(index, file);
    if (latest && latest->object == object && !has_expired(*latest, now)) return *latest;

    Snapshot snapshot{std::to_string(++index.next), file, now, contents.size(), reason, object};
    add_snapshot(store, std::move(index), snapshot, cache);
    snapshot.set_aside = std::move(objects_aside);
    return snapshot;
  } catch (const FileError& error) {
    throw HistoryError::io(error);
  }
}

}  // namespace orvu
