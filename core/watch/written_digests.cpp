/*
 * Keeps a digest of what each written file should hold and compares it with the disk when a change
 * arrives. Writes and removals are announced beforehand; drop_own_writes then uses up those
 * announcements and erases what they explain. One mutex guards both tables.
 */
#include "watch/written_digests.h"

#include "base/hash.h"
#include "platform/files.h"

namespace orvu {

void WrittenDigests::remember(const std::string& key, std::string_view bytes, OwnWrite kind) {
  std::string digest = sha256_hex(bytes);
  const std::lock_guard lock(mutex_);
  digests_[key] = {std::move(digest), kind == OwnWrite::Quiet};
  // A new write cancels an announced removal that hasn't been seen yet.
  removals_.erase(key);
}

void WrittenDigests::remember_removal(const std::string& key) {
  const std::lock_guard lock(mutex_);
  removals_.insert(key);
}

void WrittenDigests::drop_own_writes(const Path& root, std::vector<ProjectChange>& changes) {
  const std::lock_guard lock(mutex_);
  std::erase_if(changes, [&](const ProjectChange& change) { return !absorb(root, change); });
}

bool WrittenDigests::absorb(const Path& root, const ProjectChange& change) {
  if (change.folder) return true;
  // An announced removal is expected once; whatever else befalls the file is news again.
  const bool announced = removals_.erase(change.path) > 0;
  if (change.kind == ProjectChangeKind::Removed) {
    digests_.erase(change.path);
    return !announced;
  }
  if (change.from) {
    removals_.erase(*change.from);
    // The digest follows a renamed file, so a later save is still compared under the new name.
    if (auto moved = digests_.extract(*change.from)) digests_[change.path] = moved.mapped();
  }

  const auto remembered = digests_.find(change.path);
  if (remembered == digests_.end()) return true;
  const auto bytes = try_read_file(root / change.path);
  if (!bytes) return true;
  Written& written = remembered->second;
  // The contents found become the remembered ones. If Orvu saved A and another program writes B,
  // the first change is news, but a second notice that still finds B is dropped.
  const std::string before = std::exchange(written.digest, sha256_hex(*bytes));
  const bool same = before == written.digest;
  const bool quiet = std::exchange(written.quiet, false);
  if (change.kind == ProjectChangeKind::Modified) return !same;
  return !(same && quiet && change.kind == ProjectChangeKind::Created);
}

}  // namespace orvu
