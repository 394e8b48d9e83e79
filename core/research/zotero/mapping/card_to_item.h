#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "research/zotero/mapping/item_data.h"
#include "research/zotero/mapping/synced_board.h"

namespace orvu::zotero {

/// The item that a unit stands for, in the comparison form; nothing when the board lacks its card.
std::optional<ItemData> build_item_fields(const SyncedBoard& board, std::string_view unit_id);

/// The same for the own item of `card`, which may differ from the board's copy or be missing there.
ItemData card_item_fields(const SyncedBoard& board, const Card& card);

/// The fields of the child note that carries `markdown`.
ItemData put_note_field(std::string_view markdown);

}  // namespace orvu::zotero
