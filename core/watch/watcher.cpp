/*
 * Turns bursts of file notices into single reports on a thread of its own. Each round gathers
 * notices into a Batch, compares the dirty keys with the snapshot, takes out Orvu's own writes and
 * calls the listener with what is left. Other threads reach this loop only through the digests,
 * which have their own lock.
 */
#include "watch/watcher.h"

#include "platform/folders.h"
#include "platform/thread_name.h"
#include "watch/watch_paths.h"

namespace orvu {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

/// A batch ends after this much silence, and at the latest after the limit.
constexpr milliseconds quiet_period{200};
constexpr milliseconds batch_limit{1500};

}  // namespace

// What a burst touched, with repeated paths merged by the set. The empty key stands for the whole
// project, so incomplete notices lead to a full comparison.
struct Watcher::Batch {
  void add(const Path& root, const ChangeNotices& notices) {
    if (notices.incomplete) dirty.insert("");
    for (const Path& path : notices.paths) {
      const auto [kind, key] = classify_watch_path(root, path);
      if (kind == WatchPathClass::Relative) dirty.insert(key);
      if (kind == WatchPathClass::Repository) repository = true;
    }
  }

  std::set<std::string> dirty;
  bool repository = false;
};

// The thread starts last, when all it uses is ready. It is also the last member, so it is
// destroyed first: its stop is requested and it is joined while the notifier and digests still
// exist.
Watcher::Watcher(const Path& root, Listener listener)
    : root_(root),
      listener_(std::move(listener)),
      notifier_(root, [root](const Path& folder) { return is_watched_folder(root, folder); }),
      snapshot_{root, snapshot_project_tree(root)} {
  std::vector<std::string> keys;
  for (const auto& [key, entry] : snapshot_.entries) {
    if (!entry.folder) keys.push_back(key);
  }
  follow_links_out(keys);
  // The notifier is the thread's alone from here on.
  thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

void Watcher::remember(const Path& file, std::string_view bytes, OwnWrite kind) {
  const auto [path_class, key] = classify_watch_path(root_, file);
  if (path_class == WatchPathClass::Relative) digests_.remember(key, bytes, kind);
}

void Watcher::remember_removal(const Path& file) {
  const auto [kind, key] = classify_watch_path(root_, file);
  if (kind == WatchPathClass::Relative) digests_.remember_removal(key);
}

void Watcher::run(std::stop_token stop) {
  name_this_thread("orvu-watch");
  for (;;) {
    const Batch batch = collect_batch(stop);
    // A stop also ends the wait, so a batch cut short by it is discarded unreported.
    if (stop.stop_requested()) return;
    report(batch);
  }
}

Watcher::Batch Watcher::collect_batch(std::stop_token stop) {
  Batch batch;
  auto notices = notifier_.wait(stop);
  // The limit counts from the first notice, not from the start of the wait, which may last for
  // hours in an idle project.
  const auto deadline = Clock::now() + batch_limit;
  while (notices) {
    batch.add(root_, *notices);
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    if (left <= milliseconds::zero()) break;
    // With 60 ms left the wait is 60 ms, not 200, so steady activity can't hold a report back past
    // the limit.
    notices = notifier_.wait(stop, std::min(quiet_period, left));
  }
  return batch;
}

void Watcher::report(const Batch& batch) {
  ProjectChanged changed{root_, compute_project_changes(snapshot_, batch.dirty), batch.repository};
  std::vector<std::string> arrived;
  for (const ProjectChange& change : changed.changes) {
    if (!change.folder && change.kind != ProjectChangeKind::Removed) arrived.push_back(change.path);
  }
  // Comes before own writes are dropped, so that a link Orvu itself created is followed too.
  follow_links_out(arrived);
  digests_.drop_own_writes(root_, changed.changes);
  if (!changed.changes.empty() || changed.repository) listener_(changed);
}

}  // namespace orvu

namespace orvu {

void Watcher::follow_links_out(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    const Path file = root_ / key;
    if (links_out_.contains(key) || !is_link(file)) continue;
    // A shared bibliography or style edited by another program shows as its link's change.
    const auto target = try_canonical_path(file);
    // The key is noted only once the watch succeeds; after a failure the link is tried again when
    // it next shows up in a batch.
    if (target && !is_inside(*target, root_) && notifier_.watch_linked_file(*target, file)) {
      links_out_.insert(key);
    }
  }
}

}  // namespace orvu
