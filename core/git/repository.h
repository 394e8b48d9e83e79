#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "git/run.h"

// Small questions about the repository that a project lies in.

namespace orvu::git {

bool is_inside_work_tree(const GitRepo& repo);

/// Whether HEAD names a commit. On a new branch in an empty repository it does not.
bool has_commits(const GitRepo& repo);

/// Where Git keeps the state of this work tree, such as MERGE_HEAD and MERGE_MSG.
Path git_folder(const GitRepo& repo);

/// A path that Git gives from the top of the repository, as seen from the project at `prefix`.
/// Nothing when it lies outside the project.
std::optional<std::string> project_path_of(std::string_view path, std::string_view prefix);

}  // namespace orvu::git
