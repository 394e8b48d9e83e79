#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/change.h"

namespace orvu::git {

struct BranchStatus {
  /// Nothing when HEAD is detached.
  std::optional<std::string> head;
  /// Nothing before the first commit.
  std::optional<std::string> oid;
  /// Nothing when the branch has yet to be published.
  std::optional<std::string> upstream;
  uint32_t ahead = 0;
  uint32_t behind = 0;

  static constexpr auto record() {
    using Self = BranchStatus;
    return Record{"BranchStatus",
                  Field{"head", &Self::head},
                  Field{"oid", &Self::oid},
                  Field{"upstream", &Self::upstream},
                  Field{"ahead", &Self::ahead},
                  Field{"behind", &Self::behind}};
  }
};

struct PorcelainStatus {
  BranchStatus branch;
  /// Sorted by the bytes of their paths.
  std::vector<Change> changes;
};

/// Reads the output of `git status --porcelain=v2 -z --branch` for the project at `prefix`.
/// Records that are malformed or lie outside the project are skipped.
PorcelainStatus parse_porcelain_status(std::string_view output, std::string_view prefix);

}  // namespace orvu::git
