#pragma once

#include <string>

#include "research/zotero/sync/context.h"

// The pull side of a pass for one card: a changed item, or its removal, taken into the card.

namespace orvu::zotero {

/// Merges the item into the card of the unit field by field, against the unit's snapshots: a side
/// that changed a field since the last sync wins it, and of two that both did, the later one. A
/// card without a unit (`no_unit`) keeps its groups. Fetches the file of an attachment that
/// Zotero replaced while the local one stayed as the last sync left it.
void merge_remote_item(SyncContext& context, const std::string& unit_id, const Item& item,
                       bool no_unit);

/// Applies the item's removal in Zotero: a card that didn't change since the last sync goes, one
/// that did loses its link and is added to Zotero again.
void apply_remote_removal(SyncContext& context, const std::string& unit_id);
/// The same with `changed` judged beforehand, as when several items go at once: the removal of
/// one card changes the links of those connected to it, which is no edit of theirs.
void apply_remote_removal(SyncContext& context, const std::string& unit_id, bool changed);

/// Takes the item of a card edited here, which left the space's collections in Zotero, into the
/// card as `merge_remote_item` does, but the card keeps its groups, and the push then sends its
/// edits to the same item and puts that back into the space's collection.
void return_to_space(SyncContext& context, const std::string& card_id, const Item& item);
/// Takes in the item of a card or note that is about to be sent, by one of the two above.
void merge_edited_card(SyncContext& context, const std::string& unit_id, const Item& item);

/// Whether the card, its note or its file changed since the unit of `card_id` was recorded. A
/// card without a unit counts as changed, since nothing says otherwise. A group's collection that
/// Zotero deleted is no change of the card.
bool changed_since_sync(const SyncContext& context, const std::string& unit_id);

}  // namespace orvu::zotero
