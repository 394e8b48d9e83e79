#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "git/run.h"

namespace orvu::git {

struct GitBranch {
  /// Without the name of the remote.
  std::string name;
  bool current = false;
  /// Set for a branch that is on a server only.
  std::optional<std::string> remote;
  std::optional<std::string> upstream;
  uint32_t ahead = 0;
  uint32_t behind = 0;
  /// The upstream no longer exists.
  bool gone = false;
  /// Of the newest commit: its time in milliseconds since 1970, and its subject.
  uint64_t time = 0;
  std::string summary;

  static constexpr auto record() {
    using Self = GitBranch;
    return Record{"GitBranch",
                  Field{"name", &Self::name},
                  Field{"current", &Self::current},
                  Field{"remote", &Self::remote},
                  Field{"upstream", &Self::upstream},
                  Field{"ahead", &Self::ahead},
                  Field{"behind", &Self::behind},
                  Field{"gone", &Self::gone},
                  Field{"time", &Self::time},
                  Field{"summary", &Self::summary}};
  }
};

/// The current branch, the other local ones, then those of the servers that have no local
/// counterpart; the newest first in each group.
std::vector<GitBranch> list_branches(const GitRepo& repo);

/// Fails unless the trimmed `name` can name a branch. One that passes can't be taken for an option.
void check_branch_name(const GitRepo& repo, std::string_view name);

/// Switches to a local branch or, given its `remote`, to a new one that tracks the server's.
void switch_branch(const GitRepo& repo, const std::string& name,
                   const std::optional<std::string>& remote);

/// Starts a branch at the current commit and switches to it, keeping uncommitted changes.
void create_branch(const GitRepo& repo, std::string_view typed_name);

}  // namespace orvu::git
