#pragma once

#include <string>
#include <utility>
#include <vector>

#include "research/zotero/sync/context.h"

// The items of cards and notes removed here go to the Zotero trash, unless Zotero changed them.

namespace orvu::zotero {

/// The units whose card, or whose card's Zotero note, is gone, in unit id order.
std::vector<std::pair<std::string, Unit>> removed_units(const SyncContext& context);

/// Drops the unit, and for a note unit the note's key from its card.
void forget_unit(SyncContext& context, const std::string& unit_id);

/// Moves the item of each removed unit to the trash, or brings the card back when Zotero changed
/// the item or its note since. A unit that an unreadable card file may stand for is left alone.
void trash_removed_cards(SyncContext& context);

}  // namespace orvu::zotero
