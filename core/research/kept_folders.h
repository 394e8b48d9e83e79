#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "research/file_moves.h"
#include "research/space.h"

// Undo for the research store. Files are not deleted but moved into a folder of their own, named by
// a token, in an archive inside the space's hidden folder.

namespace orvu {

/// Ends the name of a folder that holds a card's current files during an exchange.
inline constexpr std::string_view swap_folder_suffix = "-swap";

/// Runs `fill`, which moves files into `folder`. When it throws they go back, and `folder` goes
/// too.
void fill_kept_folder(const Path& folder, const std::function<void(FileMoves&)>& fill);

/// Moves `files` of the research folder into a new folder of `archive`, then runs `finish`. Answers
/// the token: `label`, "-" and a time stamp. On any failure the files are back in their places.
std::string move_aside(const ResearchSpace& space, std::string_view archive, std::string_view label,
                       const std::vector<std::string>& files,
                       const std::function<void()>& finish = {});

/// Deletes all but the 30 newest folders of `archive`, sparing those younger than an hour, since
/// one "Undo" may need any number of them. Never fails.
void prune_kept_versions(const ResearchSpace& space, std::string_view archive);

}  // namespace orvu
