#pragma once

#include "git/change.h"
#include "git/run.h"

namespace orvu::git {

/// Puts the file back as it is in the last commit. What only the work tree holds is moved to the
/// Trash first, never deleted: a new file, one in the way of a file that comes back, and content
/// that isn't text, of which no copy is kept elsewhere. When the Trash refuses, or a file to be
/// replaced can't be read, nothing is done.
void discard_change(const GitRepo& repo, const Change& change);

/// Moves a file that isn't text to the Trash when the last commit doesn't hold it as it is, before
/// something replaces it; the interface keeps text in the file history instead. When the Trash
/// refuses, nothing is moved and the failure is thrown.
void trash_unkept_content(const GitRepo& repo, const std::string& path);

/// Refuses, naming the file, a file at `path` (not a link) that Orvu can't read: neither the
/// Trash nor the interface's file history has kept what it holds, so nothing may replace it.
/// `action` is what the user tries again once the file is readable.
void refuse_unreadable(const GitRepo& repo, const std::string& path, std::string_view action);

}  // namespace orvu::git
