/*
 * Finds what changed in a project by scanning again only the suspected parts. Each dirty key is
 * widened to a root, the old entries below the roots are taken out of the snapshot, and fresh
 * scans of the same roots are put back. The two sets are then compared, and removed files are
 * paired with created ones of equal entry to make renames. What lies outside the roots stays as
 * the snapshot had it, changed or not.
 */
#include "watch/changes.h"

#include <algorithm>
#include <tuple>

namespace orvu {
namespace {

using enum ProjectChangeKind;

/// The highest folder above `key` that is new, else `key` itself.
std::string rescan_root(const ProjectScan& known, std::string_view key) {
  // With "x/y/z.tex" dirty and "x" unknown, the key shrinks to "x/y" and then to "x", where no
  // slash is left. Scanning from there brings in the new parent folders too.
  for (size_t slash; (slash = key.rfind('/')) != key.npos;) {
    if (known.contains(key.substr(0, slash))) break;
    key = key.substr(0, slash);
  }
  return std::string(key);
}

std::set<std::string> rescan_roots(const ProjectScan& known, const std::set<std::string>& dirty) {
  if (dirty.contains("")) return {""};
  std::set<std::string> roots;
  for (const std::string& key : dirty) roots.insert(rescan_root(known, key));
  return roots;
}

/// Takes the entry `root` and all below it out of `entries`.
ProjectScan extract_tree(ProjectScan& entries, const std::string& root) {
  ProjectScan tree;
  // For an unknown root the node handle is empty, and inserting it does nothing.
  tree.insert(entries.extract(root));
  const std::string prefix = root.empty() ? root : root + "/";
  // Keys such as "a-b" sort between "a" and "a/", so the walk starts afresh at the prefix instead
  // of going on from the root.
  auto entry = entries.lower_bound(prefix);
  while (entry != entries.end() && entry->first.starts_with(prefix)) {
    // The iterator moves on before its old node leaves the map.
    tree.insert(tree.end(), entries.extract(entry++));
  }
  return tree;
}

/// The files that appeared, indexed so that moving a large folder stays cheap.
class RenameTargets {
 public:
  explicit RenameTargets(const ProjectScan& created) {
    for (const auto& [key, entry] : created) {
      if (!entry.folder) unclaimed_[entry].add(key);
    }
  }

  /// The first unclaimed file that looks like `entry`, one with the same name if possible.
  std::optional<std::string> claim(std::string_view old_key, const ScanEntry& entry) {
    const auto alike = unclaimed_.find(entry);
    if (alike == unclaimed_.end() || alike->second.keys.empty()) return std::nullopt;
    return alike->second.take(name_in_key(old_key));
  }

 private:
  struct Lookalikes {
    void add(const std::string& key) {
      keys.insert(key);
      by_name[std::string(name_in_key(key))].insert(key);
    }

    std::string take(std::string_view preferred_name) {
      const auto& namesakes = by_name[std::string(preferred_name)];
      // Copied out, as the erasures below destroy the strings in the sets.
      std::string key = *(namesakes.empty() ? keys : namesakes).begin();
      keys.erase(key);
      by_name[std::string(name_in_key(key))].erase(key);
      return key;
    }

    std::set<std::string> keys;
    std::map<std::string, std::set<std::string>> by_name;
  };

  std::map<ScanEntry, Lookalikes> unclaimed_;
};

struct Differences {
  std::vector<std::string> modified;
  ProjectScan created;
  std::vector<std::pair<std::string, ScanEntry>> removed;
};

Differences compare(const ProjectScan& before, const ProjectScan& after) {
  Differences differences;
  for (const auto& [key, entry] : after) {
    const auto old = before.find(key);
    if (old == before.end()) {
      differences.created.emplace(key, entry);
    } else if (old->second.folder != entry.folder) {
      // A file that became a folder, or the reverse, counts as a removal and a creation under one
      // key.
      differences.removed.push_back(*old);
      differences.created.emplace(key, entry);
    } else if (old->second != entry) {
      differences.modified.push_back(key);
    }
  }
  for (const auto& old : before) {
    if (!after.contains(old.first)) differences.removed.push_back(old);
  }
  return differences;
}

std::vector<ProjectChange> describe(Differences differences) {
  auto& [modified, created, removed] = differences;
  std::vector<ProjectChange> changes;
  for (const std::string& key : modified) changes.push_back({key, Modified});
  RenameTargets targets(created);
  for (const auto& [key, entry] : removed) {
    if (const auto target = targets.claim(key, entry)) {
      created.erase(*target);
      changes.push_back({*target, Renamed, false, key});
    } else {
      changes.push_back({key, Removed, entry.folder});
    }
  }
  for (const auto& [key, entry] : created) changes.push_back({key, Created, entry.folder});
  // One path can appear twice, as when a folder replaces a file; the kind then decides, with
  // Created before Removed.
  std::ranges::sort(changes, {}, [](const ProjectChange& change) {
    return std::tie(change.path, change.from, change.kind);
  });
  return changes;
}

}  // namespace

std::vector<ProjectChange> compute_project_changes(TreeSnapshot& snapshot,
                                                   const std::set<std::string>& dirty) {
  ProjectScan before;
  ProjectScan after;
  // The roots are all settled before the first tree is taken out, since they depend on the
  // entries. Overlapping roots do no harm: a nested one finds its entries gone, and merge keeps
  // the keys already there.
  for (const std::string& root : rescan_roots(snapshot.entries, dirty)) {
    before.merge(extract_tree(snapshot.entries, root));
    after.merge(snapshot_project_tree(snapshot.root, root));
  }
  snapshot.entries.insert(after.begin(), after.end());
  return describe(compare(before, after));
}

}  // namespace orvu
