#pragma once

#include <string>

#include "research/zotero/sync/context.h"

// Cards made from items that appeared in the space's collections, and removed cards brought back.

namespace orvu::zotero {

/// Makes the card `card_id`, already bound to the item's key, from the item: its kind, fields,
/// file, board place and unit. An attachment of a kind that has no card, or whose file can't be
/// downloaded just now, makes none and is unbound again.
void create_card_from_item(SyncContext& context, const std::string& card_id, const Item& item);

/// Brings back, under its old id and with its note, a card removed here whose item or note Zotero
/// changed since; for a note unit, merges the note into its card again.
void restore_removed_card(SyncContext& context, const std::string& unit_id, const Item& item);

}  // namespace orvu::zotero
