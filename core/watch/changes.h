#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/record.h"
#include "watch/scan.h"

namespace orvu {

enum class ProjectChangeKind { Created, Modified, Removed, Renamed };
constexpr auto enum_names(ProjectChangeKind) {
  return std::array{"created", "modified", "removed", "renamed"};
}

struct ProjectChange {
  std::string path;
  ProjectChangeKind kind;
  bool folder = false;
  /// The old path of a renamed file.
  std::optional<std::string> from;

  static constexpr auto record() {
    return Record{"ProjectChange", Field{"path", &ProjectChange::path},
                  Field{"kind", &ProjectChange::kind}, Field{"folder", &ProjectChange::folder},
                  Field{"from", &ProjectChange::from}};
  }
};

/// A project's folder as it was last seen.
struct TreeSnapshot {
  Path root;
  ProjectScan entries;
};

/// Looks again at the `dirty` keys ("" is the whole project), brings `snapshot` up to date and
/// answers the differences, sorted by path. A file that vanished and one that appeared with the
/// same size and time are one rename. A folder is only ever created or removed.
std::vector<ProjectChange> compute_project_changes(TreeSnapshot& snapshot,
                                                   const std::set<std::string>& dirty);

}  // namespace orvu
