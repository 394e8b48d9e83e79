#include "research/zotero/sync/restored_cards.h"

#include "research/zotero/mapping/unit_id.h"

namespace orvu::zotero {
namespace {

/// Zotero holds `saved` now: out of the trash, at its new version.
void take_out(SyncContext& context, std::vector<Item>& items, Item item, const Saved& saved) {
  item.data["deleted"] = 0;
  item.version = saved.item.version;
  const auto held = std::ranges::find(items, item.key, &Item::key);
  if (held == items.end()) {
    items.push_back(item);
  } else {
    *held = item;
  }
  context.remote_items.insert_or_assign(item.key, std::move(item));
}

/// The item of `key` as this pass has it, fetched when it didn't come with the changes.
std::optional<Item> item_of(SyncContext& context, const std::vector<Item>& items,
                            const std::string& key) {
  const auto held = std::ranges::find(items, key, &Item::key);
  if (held != items.end()) return *held;
  return current_item(context, key);
}

/// The card loses its keys, so that the push adds it as a new item; `notice` tells why.
void add_anew(SyncContext& context, size_t index, std::string notice) {
  Card card = context.board.cards[index].card;
  context.board.unbind_item_key(card.id);
  context.state.trashed.erase(card.id);
  context.state.trashed.erase(note_unit_id(card.id));
  add_notice(context, std::move(notice));
  card.zotero.reset();
  card.zotero_note.reset();
  save_card_if_changed(context, index, std::move(card));
}

/// Tells whether the note is dealt with, or is tried again on the next pass.
bool take_note_out(SyncContext& context, std::vector<Item>& items, size_t index) {
  const Card& card = context.board.cards[index].card;
  const std::optional<Item> note = item_of(context, items, *card.zotero_note);
  if (note && !is_in_trash(*note)) return true;
  const RestoreOutcome outcome =
      note ? context.remote.restore_item(note->key, note->version) : Gone{};
  if (const auto* saved = std::get_if<Saved>(&outcome)) {
    take_out(context, items, *note, *saved);
    return true;
  }
  if (const auto* failed = std::get_if<Failed>(&outcome)) {
    // Left out of this pass, so that the note in the trash empties nothing here.
    std::erase_if(items, [&](const Item& item) { return item.key == card.zotero_note; });
    add_notice(context, fmt::format("Zotero didn't take the note of {} back out of its trash: {}. "
                                    "Orvu tries again on the next sync.",
                                    card_label(card), failed->reason));
    return false;
  }

  Card copy = card;
  add_notice(context, fmt::format("Orvu took {} back out of Zotero's trash, but not its note, so "
                                  "it adds the note to Zotero again.",
                                  card_label(copy)));
  context.state.trashed.erase(note_unit_id(copy.id));
  copy.zotero_note.reset();
  save_card_if_changed(context, index, std::move(copy));
  return true;
}

/// The note of a card whose item is out of the trash: whether it is dealt with. Once it is, the
/// note binds to its card as the last sync left them, as the item did.
bool note_taken_out(SyncContext& context, std::vector<Item>& items, size_t index) {
  const Card& card = context.board.cards[index].card;
  if (!card.zotero_note || context.state.units.contains(note_unit_id(card.id))) return true;
  if (!take_note_out(context, items, index)) return false;
  const Card& now = context.board.cards[index].card;
  if (now.zotero_note) {
    bring_trashed_unit_back(context.state, note_unit_id(now.id), *now.zotero_note);
  }
  return true;
}

/// Tells whether the mark has been dealt with, or is kept for the next pass.
bool take_card_out(SyncContext& context, std::vector<Item>& items,
                   const std::unordered_set<std::string>& deleted, const std::string& card_id) {
  const auto index = context.board.cards.index_of(card_id);
  if (!index || !context.board.cards[*index].card.zotero) return true;
  // A card that still has its unit was back before its item went to the trash; its note may
  // still wait in the trash from an earlier pass that couldn't take it out.
  if (context.state.units.contains(card_id)) return note_taken_out(context, items, *index);
  const Card& card = context.board.cards[*index].card;
  const std::string gone = fmt::format(
      "{} was deleted from Zotero for good, so Orvu adds it to Zotero again as a new item.",
      card_label(card));
  if (deleted.contains(*card.zotero)) {
    add_anew(context, *index, gone);
    return true;
  }
  const auto held = std::ranges::find(items, *card.zotero, &Item::key);
  // The pass found no item under the key and has dropped it already.
  if (held == items.end()) return true;
  if (is_in_trash(*held)) {
    const RestoreOutcome outcome = context.remote.restore_item(held->key, held->version);
    if (std::holds_alternative<Gone>(outcome)) {
      add_anew(context, *index, gone);
      return true;
    }
    if (std::holds_alternative<Conflict>(outcome)) {
      add_anew(context, *index,
               fmt::format("{} changed in Zotero's trash after you removed it here. Orvu leaves "
                           "it there and adds the card to Zotero again as a new item.",
                           card_label(card)));
      return true;
    }
    if (const auto* failed = std::get_if<Failed>(&outcome)) {
      // Left out of this pass, so that its item and note in the trash remove nothing here. The
      // card keeps its keys and no unit, so the next pass fetches them again.
      std::erase_if(items, [&](const Item& item) {
        return item.key == card.zotero || item.key == card.zotero_note;
      });
      add_notice(context, fmt::format("Zotero didn't take {} back out of its trash: {}. Orvu tries "
                                      "again on the next sync.",
                                      card_label(card), failed->reason));
      return false;
    }
    take_out(context, items, *held, std::get<Saved>(outcome));
  }
  // With the unit of the removal's sync, what changed on either side since counts as a change,
  // and Zotero's date, which the way out of the trash made new, decides nothing by itself.
  bring_trashed_unit_back(context.state, card_id, *card.zotero);
  return note_taken_out(context, items, *index);
}

}  // namespace

void take_restored_out_of_trash(SyncContext& context, std::vector<Item>& items,
                                const std::unordered_set<std::string>& deleted) {
  const std::set<std::string> marked = std::exchange(context.state.restored, {});
  for (const std::string& card_id : marked) {
    if (take_card_out(context, items, deleted, card_id)) {
      context.restored_done.insert(card_id);
    } else {
      context.state.restored.insert(card_id);
    }
  }
}

}  // namespace orvu::zotero
