#pragma once

#include <optional>
#include <string>
#include <vector>

#include "git/identity.h"
#include "git/porcelain.h"

namespace orvu::git {

enum class GitOperation { Merging, Rebasing, Other };

constexpr auto enum_names(GitOperation) {
  return std::array{"merging", "rebasing", "other"};
}

/// All that the sync panel shows about a project's repository.
struct GitStatus {
  /// The top folder of the repository.
  std::string root;
  /// The project folder below `root`: empty, or ending in "/".
  std::string prefix;
  BranchStatus branch;
  /// Of the project folder only, without Orvu's own data; sorted by path.
  std::vector<Change> changes;
  /// What Git is in the middle of.
  std::optional<GitOperation> operation;
  /// These three are filled during a merge only.
  std::optional<std::string> merging_branch;
  std::optional<std::string> merge_message;
  std::vector<std::string> resolved;
  std::vector<std::string> remotes;
  GitIdentity identity;

  bool is_merging() const { return operation == GitOperation::Merging; }
  std::vector<std::string> conflicted_paths() const;

  static constexpr auto record() {
    using Self = GitStatus;
    return Record{"GitStatus",
                  Field{"root", &Self::root},
                  Field{"prefix", &Self::prefix},
                  Field{"branch", &Self::branch},
                  Field{"changes", &Self::changes},
                  Field{"operation", &Self::operation},
                  Field{"mergingBranch", &Self::merging_branch},
                  Field{"mergeMessage", &Self::merge_message},
                  Field{"resolved", &Self::resolved},
                  Field{"remotes", &Self::remotes},
                  Field{"identity", &Self::identity}};
  }
};

/// Nothing outside a work tree. It only reads, takes none of Git's locks, and runs no program that
/// the repository's own configuration names.
std::optional<GitStatus> read_git_status(const GitRepo& repo);

/// Like `read_git_status`, but fails outside a work tree.
GitStatus require_git_status(const GitRepo& repo);

}  // namespace orvu::git
