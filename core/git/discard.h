#pragma once

#include "git/change.h"
#include "git/run.h"

namespace orvu::git {

/// Puts the file back as it is in the last commit. What only the work tree holds is moved to the
/// Trash first, never deleted: a new file, one in the way of a file that comes back, and content
/// that isn't text, of which no copy is kept elsewhere. When the Trash refuses, nothing is done.
void discard_change(const GitRepo& repo, const Change& change);

}  // namespace orvu::git
