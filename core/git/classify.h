#pragma once

#include <string_view>

#include "git/errors.h"

namespace orvu::git {

/// The failure that Git's untranslated error output describes. What is not recognised keeps Git's
/// own words, shortened to a sentence.
GitError classify_git_error(std::string_view errors, const Host& host = std::nullopt);

}  // namespace orvu::git
