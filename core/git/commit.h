#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "git/run.h"

namespace orvu::git {

/// Commits the changes at `paths` and answers the id of the commit. What else was staged stays
/// staged, except during a merge, which this finishes with the whole index.
///
/// Before the index is touched it refuses a blank message, an unknown author, a merge without all
/// its conflicted files, and chosen files that still hold conflict markers.
std::string commit_changes(const GitRepo& repo, std::string_view message,
                           const std::vector<std::string>& paths);

}  // namespace orvu::git
