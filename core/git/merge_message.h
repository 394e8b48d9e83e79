#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/path.h"

// What the message that Git prepares for a merge commit tells the user.

namespace orvu::git {

/// The prepared message in the Git folder `state`; empty when it is absent or not text.
std::string read_prepared_message(const Path& state);

/// What is being merged: "figures", or "main on the server".
std::optional<std::string> merging_branch_of(std::string_view prepared);

/// The message to offer: without Git's comments, and without the server's address.
std::optional<std::string> merge_message_of(std::string_view prepared);

}  // namespace orvu::git
