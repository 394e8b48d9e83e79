#pragma once

#include <string>
#include <vector>

#include "base/record.h"
#include "git/run.h"

namespace orvu::git {

enum class MergeKind { Merged, UpToDate, Conflicts };

constexpr auto enum_names(MergeKind) {
  return std::array{"merged", "upToDate", "conflicts"};
}

struct MergeResult {
  MergeKind kind = MergeKind::Merged;
  /// The conflicted files.
  std::vector<std::string> files = {};

  static constexpr auto record() {
    return Record{"MergeResult", Field{"kind", &MergeResult::kind},
                  Field{"files", &MergeResult::files}.omitted_when_empty()};
  }
};

/// Merges the branch `name` into the current one. After conflicts the merge stays under way, until
/// it is committed or aborted.
MergeResult merge_branch(const GitRepo& repo, const std::string& name);

/// What a finished merge or pull came to. A run that failed without conflicts throws.
MergeResult merge_outcome(const GitRepo& repo, const GitOutput& run, const Host& host);

}  // namespace orvu::git
