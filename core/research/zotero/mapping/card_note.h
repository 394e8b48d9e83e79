#pragma once

#include <string>
#include <string_view>

#include "research/card.h"

// A quote or note card is one Zotero note: its title as a heading, for a quote card the quote and
// a paragraph with the link to its source, and then the card's own note.

namespace orvu::zotero {

std::string card_to_note_html(const Card& card);

/// Replaces all the fields that the note stands for; a part that is missing clears its field.
void apply_note_html(Card& card, std::string_view html);

}  // namespace orvu::zotero
