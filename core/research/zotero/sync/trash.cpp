#include "research/zotero/sync/trash.h"

#include "base/text.h"
#include "research/zotero/mapping/remote_fields.h"
#include "research/zotero/mapping/stored_fields.h"
#include "research/zotero/mapping/unit_id.h"
#include "research/zotero/sync/new_cards.h"

namespace orvu::zotero {
namespace {

bool is_removed(const SyncContext& context, const std::string& unit_id) {
  const Card* card = context.board.cards.find(card_id_of_unit(unit_id));
  if (!card) return true;
  if (!is_note_unit(unit_id)) return false;
  const std::string type = stored_item_type(*card);
  return is_blank(card->note) || card->kind != CardKind::Link || type == "note" ||
         type == "attachment";
}

/// Whether Zotero changed the note of a removed card after the last sync.
bool note_changed_in_zotero(const SyncContext& context, const std::string& card_id) {
  const std::string note_id = note_unit_id(card_id);
  const auto unit = context.state.units.find(note_id);
  if (unit == context.state.units.end()) return false;
  const auto note = context.remote_items.find(unit->second.key);
  if (note == context.remote_items.end() || is_in_trash(note->second)) return false;
  return remote_item_fields(context.board, note_id, note->second) != unit->second.remote;
}

/// Brings the card back from the item when Zotero still has it outside the trash.
void restore_if_kept(SyncContext& context, const std::string& unit_id, const Item* item) {
  if (!item || is_in_trash(*item)) return forget_unit(context, unit_id);
  restore_removed_card(context, unit_id, *item);
}

void trash_unit(SyncContext& context, const std::string& unit_id, const Unit& unit) {
  if (!is_note_unit(unit_id) && note_changed_in_zotero(context, unit_id)) {
    const auto item = current_item(context, unit.key);
    return restore_if_kept(context, unit_id, item ? &*item : nullptr);
  }

  const auto held = context.remote_items.find(unit.key);
  const uint64_t version = held == context.remote_items.end() ? unit.version : held->second.version;
  const WriteOutcome outcome = context.remote.patch_item(unit.key, version);
  if (const auto* saved = std::get_if<Saved>(&outcome)) {
    ++context.report.pushed;
    keep_trashed_unit(context.state, unit_id, saved->item.version);
    forget_unit(context, unit_id);
  } else if (std::holds_alternative<Conflict>(outcome)) {
    const auto items = fetch_items_by_keys(context, {unit.key});
    restore_if_kept(context, unit_id, items.empty() ? nullptr : &items.front());
  } else {
    add_notice(context, "Zotero didn't move a card you removed to its trash: " +
                            std::get<Failed>(outcome).reason);
  }
}

}  // namespace

std::vector<std::pair<std::string, Unit>> removed_units(const SyncContext& context) {
  std::vector<std::pair<std::string, Unit>> removed;
  for (const auto& [id, unit] : context.state.units) {
    if (is_removed(context, id)) removed.emplace_back(id, unit);
  }
  return removed;
}

void forget_unit(SyncContext& context, const std::string& unit_id) {
  context.state.units.erase(unit_id);
  const std::string card_id = card_id_of_unit(unit_id);
  if (!is_note_unit(unit_id)) return context.board.unbind_item_key(card_id);
  if (const auto index = context.board.cards.index_of(card_id)) {
    Card card = context.board.cards[*index].card;
    card.zotero_note.reset();
    save_card_if_changed(context, *index, std::move(card));
  }
}

void trash_removed_cards(SyncContext& context) {
  StepSaves saves(context);
  saves.run([&] {
    for (const auto& [unit_id, unit] : removed_units(context)) {
      // Handling one unit may have brought back the card of the next, or dropped its unit.
      if (!context.state.units.contains(unit_id) || !is_removed(context, unit_id)) continue;
      // A card file that can't be read just now, say for a Git conflict, isn't a removed card.
      if (may_be_unreadable_card(context, card_id_of_unit(unit_id))) continue;
      trash_unit(context, unit_id, unit);
      // Should the state be lost, the next pass finds the unit's item in Zotero's trash and
      // forgets the unit then.
      saves.step_done();
    }
  });
  save_sync_files(context);
}

}  // namespace orvu::zotero
