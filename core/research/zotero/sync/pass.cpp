#include "research/zotero/sync/pass.h"

#include <unordered_set>

#include "research/card_names.h"
#include "research/zotero/json_values.h"
#include "research/zotero/mapping/remote_fields.h"
#include "research/zotero/mapping/stored_fields.h"
#include "research/zotero/mapping/unit_id.h"
#include "research/zotero/note_markdown.h"
#include "research/zotero/sync/merge.h"
#include "research/zotero/sync/new_cards.h"
#include "research/zotero/sync/push.h"
#include "research/zotero/sync/restored_cards.h"
#include "research/zotero/sync/trash.h"

namespace orvu::zotero {
namespace {

struct UnlinkedCard {
  std::string card_id;
  std::string key;
};

struct Sorted {
  std::vector<std::pair<std::string, Item>> merges;
  std::vector<Item> new_items;
  std::vector<std::pair<std::string, Item>> child_notes;
  /// The cards whose items left the collection or went to the trash.
  std::vector<std::string> removals;
  /// The cards edited here whose items left the collection.
  std::vector<std::pair<std::string, Item>> returns;
};

bool is_note_item(const Item& item) {
  return json_member(item.data, "itemType") == "note";
}

/// Drops the keys of card files that are no keys, such as ones edited by hand: they would change
/// the address they go into. Such a card counts as never synced, and the push adds it again.
void drop_foreign_keys(SyncContext& context) {
  const auto foreign = [](const std::optional<std::string>& key) {
    return key && !is_item_key(*key);
  };
  for (size_t index = 0; index < context.board.cards.entries().size(); ++index) {
    Card card = context.board.cards[index].card;
    if (!foreign(card.zotero) && !foreign(card.zotero_note)) continue;
    if (foreign(card.zotero)) card.zotero.reset();
    if (foreign(card.zotero_note)) card.zotero_note.reset();
    save_card_if_changed(context, index, std::move(card));
  }
}

/// Binds each card to the item that its unit, or else its own file, names.
std::vector<UnlinkedCard> bind_cards(SyncContext& context) {
  drop_foreign_keys(context);
  for (const auto& [id, unit] : context.state.units) {
    if (!is_note_unit(id)) context.board.bind_item_key(id, unit.key);
  }
  std::vector<UnlinkedCard> unlinked;
  for (const CardEntry& entry : context.board.cards.entries()) {
    const Card& card = entry.card;
    if (!card.zotero || context.state.units.contains(card.id)) continue;
    unlinked.push_back({card.id, *card.zotero});
    context.board.bind_item_key(card.id, *card.zotero);
  }
  return unlinked;
}

/// The items of the unlinked cards that didn't come with the changes; a card whose item is gone
/// loses its keys, so that the push creates it again.
std::vector<Item> fetch_unlinked(SyncContext& context, const std::vector<UnlinkedCard>& unlinked,
                                 const std::unordered_set<std::string>& changed,
                                 const std::unordered_set<std::string>& deleted) {
  std::vector<std::string> keys;
  std::vector<const UnlinkedCard*> asked;
  for (const UnlinkedCard& card : unlinked) {
    if (changed.contains(card.key) || deleted.contains(card.key)) continue;
    keys.push_back(card.key);
    asked.push_back(&card);
  }
  std::vector<Item> items = fetch_items_by_keys(context, keys);
  std::unordered_set<std::string> found;
  for (const Item& item : items) found.insert(item.key);
  for (const UnlinkedCard* card : asked) {
    if (found.contains(card->key)) continue;
    context.board.unbind_item_key(card->card_id);
    const auto index = context.board.cards.index_of(card->card_id);
    if (!index) continue;
    Card copy = context.board.cards[*index].card;
    copy.zotero.reset();
    copy.zotero_note.reset();
    save_card_if_changed(context, *index, std::move(copy));
  }
  return items;
}

std::unordered_map<std::string, std::string> note_keys_of(const SyncContext& context) {
  std::unordered_map<std::string, std::string> keys;
  for (const auto& [id, unit] : context.state.units) {
    if (is_note_unit(id)) keys.emplace(unit.key, card_id_of_unit(id));
  }
  for (const CardEntry& entry : context.board.cards.entries()) {
    if (entry.card.zotero_note) keys.try_emplace(*entry.card.zotero_note, entry.card.id);
  }
  return keys;
}

/// The units of the cards that Zotero deleted for good, and then of their notes.
std::vector<std::string> deleted_units(
    const SyncContext& context, const std::unordered_set<std::string>& deleted,
    const std::unordered_map<std::string, std::string>& note_keys) {
  std::vector<std::string> cards;
  std::vector<std::string> notes;
  for (const std::string& key : deleted) {
    if (const auto card = context.board.card_by_key.find(key);
        card != context.board.card_by_key.end()) {
      cards.emplace_back(card->second);
    } else if (const auto note = note_keys.find(key); note != note_keys.end()) {
      notes.push_back(note_unit_id(note->second));
    }
  }
  cards.insert(cards.end(), notes.begin(), notes.end());
  return cards;
}

/// Whether each card changed is judged before the first goes: removing a card drops the links of
/// those connected to it, and that would count as their own edit.
void apply_removals(SyncContext& context, const std::vector<std::string>& unit_ids) {
  std::vector<std::pair<std::string, bool>> judged;
  for (const std::string& unit_id : unit_ids) {
    judged.emplace_back(unit_id, changed_since_sync(context, unit_id));
  }
  for (const auto& [unit_id, changed] : judged) {
    // A unit that an earlier removal took along, like a note with its card, is no longer known.
    const bool known = context.state.units.contains(unit_id);
    apply_remote_removal(context, unit_id, changed || !known);
  }
}

Sorted sort_items(SyncContext& context, const std::vector<Item>& items,
                  const std::unordered_set<std::string>& deleted) {
  Sorted sorted;
  for (const Item& item : items) {
    if (deleted.contains(item.key)) continue;
    if (const auto parent = parent_key(item)) {
      if (is_note_item(item)) sorted.child_notes.emplace_back(*parent, item);
      continue;
    }
    if (const auto card = context.board.card_by_key.find(item.key);
        card != context.board.card_by_key.end()) {
      const std::string card_id = card->second;
      const bool left = !is_in_space(context, item) && context.state.units.contains(card_id);
      if (is_in_trash(item)) {
        sorted.removals.push_back(card_id);
      } else if (left) {
        // An item is one item: a card edited here keeps it rather than making a second one.
        if (context.board.cards.find(card_id) && changed_since_sync(context, card_id)) {
          sorted.returns.emplace_back(card_id, item);
        } else {
          sorted.removals.push_back(card_id);
        }
      } else {
        sorted.merges.emplace_back(card_id, item);
      }
    } else if (is_in_space(context, item) && !is_in_trash(item)) {
      sorted.new_items.push_back(item);
    }
  }
  return sorted;
}

void merge_items(SyncContext& context, const std::vector<std::pair<std::string, Item>>& merges) {
  for (const auto& [card_id, item] : merges) {
    const auto unit = context.state.units.find(card_id);
    if (context.board.cards.find(card_id)) {
      merge_remote_item(context, card_id, item, unit == context.state.units.end());
    } else if (unit != context.state.units.end() && !may_be_unreadable_card(context, card_id) &&
               remote_item_fields(context.board, card_id, item) != unit->second.remote) {
      restore_removed_card(context, card_id, item);
    }
  }
}

/// Whether the card may take the note as its own: it has none that the note would replace.
bool adopts_note(const Card& card, const Item& note) {
  const std::string type = stored_item_type(card);
  if (card.kind != CardKind::Link || type == "note" || type == "attachment" || card.zotero_note) {
    return false;
  }
  const auto html = json_string(json_member(note.data, "note")).value_or("");
  return is_blank(card.note) || note_html_to_markdown(parse_note_html(html)) == card.note;
}

void take_child_notes(SyncContext& context, const std::vector<std::pair<std::string, Item>>& notes,
                      const std::unordered_map<std::string, std::string>& note_keys) {
  for (const auto& [parent, note] : notes) {
    if (const auto known = note_keys.find(note.key); known != note_keys.end()) {
      const std::string unit_id = note_unit_id(known->second);
      if (is_in_trash(note)) {
        apply_remote_removal(context, unit_id);
      } else {
        merge_remote_item(context, unit_id, note, false);
      }
      continue;
    }
    if (is_in_trash(note)) continue;
    const auto card_id = context.board.card_by_key.find(parent);
    if (card_id == context.board.card_by_key.end()) continue;
    const std::string id = card_id->second;
    const auto index = context.board.cards.index_of(id);
    if (!index || !adopts_note(context.board.cards[*index].card, note)) continue;
    Card card = context.board.cards[*index].card;
    card.zotero_note = note.key;
    save_card_if_changed(context, *index, std::move(card));
    merge_remote_item(context, note_unit_id(id), note, false);
  }
}

}  // namespace

SyncReport sync_pass(SyncContext context) {
  const uint64_t since = context.state.version;
  ChangedItems changes = context.remote.items_since(since);
  const std::vector<std::string> deleted_list = context.remote.deleted_since(since);
  const std::unordered_set<std::string> deleted(deleted_list.begin(), deleted_list.end());
  // Pages that shifted under a concurrent change may have missed one: ask again next time.
  if (changes.keep_version) context.keep_version = true;

  const std::vector<UnlinkedCard> unlinked = bind_cards(context);
  std::unordered_set<std::string> changed;
  for (const Item& item : changes.items) changed.insert(item.key);
  std::vector<Item> items = std::move(changes.items);
  for (Item& item : fetch_unlinked(context, unlinked, changed, deleted)) {
    items.push_back(std::move(item));
  }
  for (const Item& item : items) context.remote_items.insert_or_assign(item.key, item);
  take_restored_out_of_trash(context, items, deleted);

  const auto note_keys = note_keys_of(context);
  Sorted sorted = sort_items(context, items, deleted);
  std::vector<std::string> removals = deleted_units(context, deleted, note_keys);
  removals.insert(removals.begin(), sorted.removals.begin(), sorted.removals.end());
  apply_removals(context, removals);
  for (const Item& item : sorted.new_items) context.board.bind_item_key(make_card_id(), item.key);

  merge_items(context, sorted.merges);
  for (const auto& [card_id, item] : sorted.returns) return_to_space(context, card_id, item);
  for (const Item& item : sorted.new_items) {
    const auto card_id = context.board.card_by_key.find(item.key);
    if (card_id != context.board.card_by_key.end()) {
      create_card_from_item(context, std::string(card_id->second), item);
    }
  }
  take_child_notes(context, sorted.child_notes, note_keys);

  if (!context.keep_version) context.state.version = changes.version;
  save_sync_files(context);
  trash_removed_cards(context);
  push_cards(context);
  save_sync_files(context);
  return std::move(context.report);
}

}  // namespace orvu::zotero
