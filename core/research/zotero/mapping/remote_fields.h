#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "research/zotero/api/item.h"
#include "research/zotero/mapping/item_data.h"
#include "research/zotero/mapping/synced_board.h"

// Between an item's data as Zotero holds it and the comparison form.

namespace orvu::zotero {

/// `item` in the comparison form. Relations to items without a card, and collections outside the
/// space, are none of the board's business and are left out.
ItemData remote_item_fields(const SyncedBoard& board, std::string_view unit_id, const Item& item);

/// The value to write to Zotero for the field `name` of `local`; nothing when there is nothing to
/// set or clear. `remote` is the item's data as Zotero last sent it, or null for a new item. What
/// the comparison form leaves out of it survives: other relations and collections, types of tags.
std::optional<Json> item_links_from_card(const SyncedBoard& board, std::string_view name,
                                         const ItemData& local, const Json& remote);

}  // namespace orvu::zotero
