#pragma once

#include <string>
#include <string_view>

#include "research/card.h"

// A card keeps the fields of its item that it has no place for, creators and DOI among them, as
// JSON text, so that nothing Zotero knows is lost on the way there and back.

namespace orvu::zotero {

/// The link mode of an attachment whose file Zotero stores.
inline constexpr const char* imported_file_mode = "imported_file";

/// Whether cards of this kind are attachment items.
bool is_attachment_kind(CardKind kind);
/// The type of a card's item unless the card stores another.
const char* item_type_of_kind(CardKind kind);

/// Always an object: an empty one when the card has none, or its text is damaged.
Json stored_item_fields(const Card& card);
/// Stores the object `fields`, except for what goes without saying for the card's kind.
void store_item_fields(Card& card, Json fields);

/// The stored item type, or else that of the card's kind.
std::string stored_item_type(const Card& card);
/// The stored link mode, or else `imported_file_mode`.
std::string stored_link_mode(const Card& card);

/// The address that stands in for the missing one of an item with this DOI.
std::string doi_link(std::string_view doi);

}  // namespace orvu::zotero
