#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "git/run.h"

// Git as Orvu runs it by itself, with no action of the user's: the status it reads on opening a
// project and after changes, and the fetch that tells what the server has. A repository that
// arrives as an archive or a clone brings its own configuration, and none of the programs that it
// names may run before the user has chosen to work with its server.

namespace orvu::git {

/// The settings, key and value in Git's order, of the repository's own configuration (and what it
/// includes) whose keys match `pattern`, a regular expression as Git reads it; the user's own and
/// the system's don't count. Keys come as Git writes them, in lower case but for their middle part.
std::vector<std::pair<std::string, std::string>> own_settings(const GitRepo& repo,
                                                              std::string_view pattern);
/// The keys of `own_settings`.
std::vector<std::string> own_setting_keys(const GitRepo& repo, std::string_view pattern);

/// `repo` set up so that Git runs no file system monitor, no hook and no filter driver that the
/// repository's own configuration defines, or that of a submodule checked out in it: the files such
/// a driver would filter show as they are. Drivers from the user's own configuration stay.
GitRepo without_own_programs(const GitRepo& repo);

}  // namespace orvu::git
