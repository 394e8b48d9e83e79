#pragma once

#include <string>

#include "research/space.h"
#include "research/store_writer.h"

namespace orvu {

/// The archive in a space's hidden folder that holds a folder for each removal's token. The files
/// lie there as they did in the research folder.
inline constexpr std::string_view removed_cards_archive = "research-removed";

/// Whether a removal also deletes old removals. A long run of removals skips that, to keep its own.
enum class Pruning { Run, Skip };

/// Moves the card file `name`, its saved page and its own attachments aside, takes the card off the
/// layout, and answers the token. Of a file that is no card, only the file and its page go. A
/// failure changes nothing. `notice` hears of the layout's write, `removal` of each file moved.
std::string remove_card(const ResearchSpace& space, const std::string& name,
                        Pruning pruning = Pruning::Run, const WriteNotice& notice = {},
                        const RemovalNotice& removal = {});

}  // namespace orvu
