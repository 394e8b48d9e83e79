#pragma once

#include <optional>
#include <string>

#include "base/record.h"

namespace orvu::git {

enum class ChangeKind { Modified, Added, Deleted, Renamed, Untracked, Conflicted };

constexpr auto enum_names(ChangeKind) {
  return std::array{"modified", "added", "deleted", "renamed", "untracked", "conflicted"};
}

/// A changed file. The interface hands it back unchanged to see its diff or to discard it.
struct Change {
  /// Relative to the project folder.
  std::string path;
  /// Where a renamed file came from, if that lies inside the project.
  std::optional<std::string> old_path;
  ChangeKind kind = ChangeKind::Modified;

  bool operator==(const Change&) const = default;

  static constexpr auto record() {
    return Record{"Change", Field{"path", &Change::path}, Field{"oldPath", &Change::old_path},
                  Field{"kind", &Change::kind}};
  }
};

}  // namespace orvu::git
