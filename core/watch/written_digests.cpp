#include "watch/written_digests.h"

#include "base/hash.h"
#include "platform/files.h"

namespace orvu {

void WrittenDigests::remember(const std::string& key, std::string_view bytes) {
  std::string digest = sha256_hex(bytes);
  const std::lock_guard lock(mutex_);
  digests_[key] = std::move(digest);
}

void WrittenDigests::drop_own_writes(const Path& root, std::vector<ProjectChange>& changes) {
  const std::lock_guard lock(mutex_);
  std::erase_if(changes, [&](const ProjectChange& change) { return !absorb(root, change); });
}

bool WrittenDigests::absorb(const Path& root, const ProjectChange& change) {
  if (change.folder) return true;
  if (change.kind == ProjectChangeKind::Removed) {
    digests_.erase(change.path);
    return true;
  }
  if (change.from) {
    if (auto moved = digests_.extract(*change.from)) digests_[change.path] = moved.mapped();
  }

  const auto remembered = digests_.find(change.path);
  if (remembered == digests_.end()) return true;
  const auto bytes = try_read_file(root / change.path);
  if (!bytes) return true;
  const std::string before = std::exchange(remembered->second, sha256_hex(*bytes));
  return change.kind != ProjectChangeKind::Modified || before != remembered->second;
}

}  // namespace orvu
