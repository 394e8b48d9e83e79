/*
 * Changes the two maps together, so that a replaced or removed key no longer leads to its former
 * card.
 */
#include "research/zotero/mapping/synced_board.h"

namespace orvu::zotero {

void SyncedBoard::bind_item_key(const std::string& card_id, const std::string& key) {
  const std::string earlier = std::exchange(key_by_card[card_id], key);
  // Erasing comes first, or binding the same key again would lose its entry.
  card_by_key.erase(earlier);
  card_by_key.insert_or_assign(key, card_id);
}

void SyncedBoard::unbind_item_key(const std::string& card_id) {
  if (const auto bound = key_by_card.extract(card_id)) card_by_key.erase(bound.mapped());
}

}  // namespace orvu::zotero
