#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/run.h"

namespace orvu::git {

std::vector<std::string> list_remotes(const GitRepo& repo);

/// Adds the pasted address as "origin", or as "upstream" when there is an origin already.
/// The server is not contacted.
void add_remote(const GitRepo& repo, std::string_view pasted);

/// The remote that `branch` is set to use, else "origin", else the first there is.
std::optional<std::string> remote_for_branch(const GitRepo& repo, std::string_view branch);

/// The server of `remote`, for messages.
Host remote_host(const GitRepo& repo, std::string_view remote);

/// The lower-case server name in a URL or in "user@server:path"; nothing for a local folder.
Host host_of_address(std::string_view address);

}  // namespace orvu::git
