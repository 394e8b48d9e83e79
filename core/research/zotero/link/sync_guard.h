#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>

#include "base/record.h"
#include "research/space.h"

namespace orvu::zotero {

/// The spaces on which a Zotero operation is running; one at a time may. For any thread.
class ZoteroSyncState {
  struct Release {
    Path folder;
    void operator()(ZoteroSyncState* state) const;
  };

 public:
  /// Keeps its space busy for as long as it lives. An empty one holds nothing.
  using Guard = std::unique_ptr<ZoteroSyncState, Release>;

  /// Empty when the space is busy.
  [[nodiscard]] Guard begin_sync_guard(const ResearchSpace& space);
  /// Waits until the space is free. Empty when `stop` fired first.
  [[nodiscard]] Guard await_sync_guard(const ResearchSpace& space, std::stop_token stop);

 private:
  std::mutex mutex_;
  std::condition_variable_any released_;
  std::set<Path> busy_;
};

/// {"status": "done", "result": …}, or {"status": "busy"} for work that couldn't begin.
template <class Result>
Json guarded_answer(const std::optional<Result>& result) {
  if (!result) return {{"status", "busy"}};
  return {{"status", "done"}, {"result", encode_json(*result)}};
}

}  // namespace orvu::zotero
