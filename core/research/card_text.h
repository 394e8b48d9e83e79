#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "research/card.h"
#include "research/front_matter.h"

// A card as a Markdown file: front matter, then the quote, then the note.

namespace orvu {

/// Front-matter values are written with their white space collapsed, so a card may read back
/// tidier than it was.
std::string format_card_text(const Card& card);

/// Lenient, since people and other tools edit these files: whatever doesn't fit is skipped.
/// Throws `CardTextError` only without front matter, an id or a known kind.
Card parse_card_text(std::string_view text);

/// The kind that `word` names, whatever its case and the white space around it.
std::optional<CardKind> parse_card_kind(std::string_view word);

}  // namespace orvu
