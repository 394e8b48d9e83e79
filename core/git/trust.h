#pragma once

#include <mutex>
#include <optional>

#include "git/run.h"

namespace orvu::git {

/// The repositories in which the user has pulled or pushed from Orvu. Only there do the fetches
/// that Orvu starts by itself follow the repository's own settings for reaching its server.
/// The list lies in Orvu's data folder, never in a project: a repository can't vouch for itself.
class TrustedRepositories {
 public:
  /// Kept in `file`, or by default in Orvu's data folder.
  explicit TrustedRepositories(std::optional<Path> file = std::nullopt);

  /// Whether the user has pulled or pushed in the repository of `repo`: the one that stands in its
  /// folder now, not another one put there later, and while it says the same about reaching its
  /// server as it did then. A list that can't be read trusts none.
  bool contains(const GitRepo& repo);
  /// Remembers the repository of `repo`. A list that can't be written stays as it was.
  void add(const GitRepo& repo);

 private:
  Path file() const;

  std::mutex mutex_;
  std::optional<Path> file_;
};

}  // namespace orvu::git
