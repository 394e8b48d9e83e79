#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "research/zotero/link/link.h"
#include "research/zotero/mapping/indexed_cards.h"
#include "research/zotero/mapping/indexed_layout.h"

namespace orvu::zotero {

/// A board together with what ties it to a library: all that the mapping needs of a running
/// synchronisation. It lives in memory; the pass loads and saves it.
struct SyncedBoard {
  Link link;
  IndexedCards cards;
  IndexedLayout layout;
  /// The name of every collection of the library, by key.
  std::map<std::string, std::string> collection_names;
  /// The linked collection and all below it.
  std::set<std::string> collection_keys;
  /// The groups whose collections left that tree, deleted in Zotero or moved, with their keys.
  std::map<std::string, std::string> dropped_groups;
  /// The item of each card that has one, and the reverse. Notes' items are in neither.
  std::unordered_map<std::string, std::string> key_by_card;
  std::unordered_map<std::string, std::string> card_by_key;
  bool link_dirty = false;
  bool layout_dirty = false;

  /// Makes `key` the card's item, in place of an earlier one.
  void bind_item_key(const std::string& card_id, const std::string& key);
  void unbind_item_key(const std::string& card_id);
};

}  // namespace orvu::zotero
