#include "research/zotero/link/sync_guard.h"

#include "platform/folders.h"

namespace orvu::zotero {
namespace {

/// Two projects may reach one research folder through links, and a folder that doesn't exist yet
/// may be named with a trailing separator.
Path guarded_folder(const ResearchSpace& space) {
  Path folder = space.research_dir().lexically_normal();
  if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
  return try_canonical_path(folder).value_or(folder);
}

}  // namespace

ZoteroSyncState::Guard ZoteroSyncState::begin_sync_guard(const ResearchSpace& space) {
  const Path folder = guarded_folder(space);
  const std::lock_guard lock(mutex_);
  const bool taken = busy_.insert(folder).second;
  return {taken ? this : nullptr, Release{folder}};
}

ZoteroSyncState::Guard ZoteroSyncState::await_sync_guard(const ResearchSpace& space,
                                                         std::stop_token stop) {
  const Path folder = guarded_folder(space);
  std::unique_lock lock(mutex_);
  const bool taken = released_.wait(lock, stop, [&] { return busy_.insert(folder).second; });
  return {taken ? this : nullptr, Release{folder}};
}

void ZoteroSyncState::Release::operator()(ZoteroSyncState* state) const {
  const std::lock_guard lock(state->mutex_);
  state->busy_.erase(folder);
  state->released_.notify_all();
}

}  // namespace orvu::zotero
