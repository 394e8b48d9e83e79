#pragma once

#include <string>
#include <vector>

#include "research/zotero/mapping/item_data.h"
#include "research/zotero/mapping/synced_board.h"

// Takes an item, in the comparison form, into a card. Nothing here touches the disk.

namespace orvu::zotero {

/// Takes the `changed` fields in: into the card's own fields where one stands for them, else into
/// its stored ones. "relations" and "collections" are left to the two functions below.
void apply_item_fields(Card& card, const ItemData& remote, const std::vector<std::string>& changed);

/// Makes the card's connections those of the item. A relation that another card already holds
/// stays there, and a connection to a card that Zotero doesn't know stays too.
void apply_item_relations(const SyncedBoard& board, Card& card, const ItemData& remote);

/// Moves the card into the group that mirrors the item's subcollection, made if need be, or out of
/// all groups. Marks the link and the layout dirty as far as they changed.
void apply_item_collections(SyncedBoard& board, const std::string& card_id, const ItemData& remote);

/// The item's "note" as Markdown; empty when it has none.
std::string item_note_markdown(const ItemData& remote);

}  // namespace orvu::zotero
