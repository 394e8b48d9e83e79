#pragma once

#include <optional>
#include <string>
#include <vector>

#include "research/space.h"

// Undo and redo for fetching a card's page again. A version is the saved page and the preview
// images of the card with the file `name` and the `id`; the card file is never part of it.

namespace orvu {

/// The reference under which a fetched preview image is stored.
std::string preview_reference(std::string_view id, std::string_view extension);

/// The files of the current version, relative to the research folder.
std::vector<std::string> list_card_files(const ResearchSpace& space, const std::string& name,
                                         const std::string& id);

/// Moves the current version aside, even an empty one, and answers its token. A failure changes
/// nothing.
std::string keep_earlier_version(const ResearchSpace& space, const std::string& name,
                                 const std::string& id);

/// Exchanges the current version with the one under `token`, so that a second call undoes the
/// first. Answers the name of the saved page if there now is one. A failure changes nothing.
std::optional<std::string> swap_fetched_version(const ResearchSpace& space, const std::string& name,
                                                const std::string& id, const std::string& token);

}  // namespace orvu
