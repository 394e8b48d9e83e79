/*
 * Sends item writes to Zotero in batches and records the answers: a saved item goes into its unit,
 * the held remote items and, when new, its card, while a refused one becomes a notice. Conflicts
 * are gathered over all batches; when a retry is asked for, their items are fetched again, merged
 * with the cards and sent once more. `build_item_update` finds what to send by comparing a card's
 * fields with the unit's `local`, which `record_saved_item` moves on to the sent snapshot.
 */
#include "research/zotero/sync/batched_writes.h"

#include <set>

#include "research/zotero/mapping/card_to_item.h"
#include "research/zotero/mapping/remote_fields.h"
#include "research/zotero/mapping/unit_id.h"
#include "research/zotero/sync/merge.h"

namespace orvu::zotero {
namespace {

/// The item that Zotero holds after an "unchanged" answer, which carries only what was sent.
Item unchanged_item(const SyncContext& context, const Saved& saved) {
  const auto held = context.remote_items.find(saved.item.key);
  if (held == context.remote_items.end() || !held->second.data.is_object()) return saved.item;
  Item item = held->second;
  for (const auto& [name, value] : saved.item.data.items()) {
    // The version that counts is the one in the answer, set on the item below.
    if (name != "version") item.data[name] = value;
  }
  item.version = saved.item.version;
  return item;
}

// Fetches the items of all conflicting units in one go, then settles each unit. An item that is
// absent from the answer or in the trash counts as removed. The update is built only after the
// merge, as it reads the card, the unit and the held item as they are at that moment.
void retry_conflicts(SyncContext& context, const std::vector<std::string>& conflicts) {
  std::vector<std::string> keys;
  for (const std::string& unit_id : conflicts) {
    const auto unit = context.state.units.find(unit_id);
    if (unit != context.state.units.end()) keys.push_back(unit->second.key);
  }
  const std::vector<Item> items = fetch_items_by_keys(context, keys);

  std::vector<PendingWrite> repeats;
  for (const std::string& unit_id : conflicts) {
    const auto unit = context.state.units.find(unit_id);
    if (unit == context.state.units.end()) continue;
    const auto item = std::ranges::find(items, unit->second.key, &Item::key);
    if (item == items.end() || is_in_trash(*item)) {
      apply_remote_removal(context, unit_id);
      continue;
    }
    merge_edited_card(context, unit_id, *item);
    if (auto write = build_item_update(context, unit_id)) repeats.push_back(std::move(*write));
  }
  // `false` ends the recursion: a second conflict gives a notice, not another round.
  post_items_batched(context, repeats, false);
}

}  // namespace

void post_items_batched(SyncContext& context, const std::vector<PendingWrite>& writes, bool retry) {
  if (writes.empty()) return;
  std::vector<std::string> conflicts;
  for (size_t start = 0; start < writes.size(); start += batch_size) {
    const size_t end = std::min(writes.size(), start + batch_size);
    std::vector<Json> batch;
    for (size_t index = start; index < end; ++index) batch.push_back(writes[index].data);
    std::vector<WriteOutcome> outcomes;
    try {
      outcomes = context.remote.post_items(batch);
    } catch (const Error&) {
      // Earlier batches may have been recorded without a save, as saves between batches are spaced
      // out. The error from Zotero is still the one that gets thrown.
      if (start > 0) attempt([&] { save_sync_files(context); });
      throw;
    }

    // A failure to record one entry doesn't keep the others from being recorded and saved, so
    // that items Zotero has saved are neither lost from their groups nor created twice.
    std::exception_ptr failure;
    try {
      save_cards_together(context, [&] {
        // Answers belong to writes by position: the answer at index 3 of a batch that starts at
        // 100 is for write 103.
        for (size_t index = 0; index < outcomes.size() && start + index < end; ++index) {
          const PendingWrite& write = writes[start + index];
          if (const auto* saved = std::get_if<Saved>(&outcomes[index])) {
            try {
              record_saved_item(context, write, *saved);
            } catch (const Error&) {
              if (!failure) failure = std::current_exception();
            }
          } else if (std::holds_alternative<Conflict>(outcomes[index])) {
            conflicts.push_back(write.unit_id);
          } else {
            add_notice(context, fmt::format("Zotero didn't accept {}: {}",
                                            unit_label(context, write.unit_id),
                                            std::get<Failed>(outcomes[index]).reason));
          }
        }
      });
    } catch (const Error&) {
      if (!failure) failure = std::current_exception();
    }
    if (failure) {
      attempt([&] { save_sync_files(context); });
      std::rethrow_exception(failure);
    }
    // The state of a large space takes long to write, so between batches it is written only now
    // and then. What a lost state would cost is small: the cards already carry their new keys.
    if (end == writes.size()) {
      save_sync_files(context);
    } else {
      save_sync_files_now_and_then(context);
    }
  }
  if (conflicts.empty()) return;
  // Reached only after the last batch, so one fetch serves the conflicts of all batches.
  if (retry) return retry_conflicts(context, conflicts);
  for (const std::string& unit_id : conflicts) {
    add_notice(context, fmt::format("{} changed in Zotero while Orvu was syncing. Orvu syncs it "
                                    "again next time.",
                                    unit_label(context, unit_id)));
  }
}

std::optional<PendingWrite> build_item_update(SyncContext& context, const std::string& unit_id) {
  const auto found = context.state.units.find(unit_id);
  if (found == context.state.units.end()) return std::nullopt;
  Unit& unit = found->second;
  const auto current = build_item_fields(context.board, unit_id);
  if (!current) return std::nullopt;
  const auto item = context.remote_items.find(unit.key);
  if (item == context.remote_items.end()) return std::nullopt;

  std::set<std::string> names;
  // Names come from both sides, since a field that the card has dropped is found only in `local`.
  for (const ItemData* map : std::initializer_list<const ItemData*>{&*current, &unit.local}) {
    for (const auto& [name, value] : *map) names.insert(name);
  }
  Json update = Json::object();
  for (const std::string& name : names) {
    if (item_field(*current, name) == item_field(unit.local, name)) continue;
    // A changed field may still give no value to send, so `update` can stay empty although the
    // card differs from `local`.
    if (auto value = item_links_from_card(context.board, name, *current, item->second.data)) {
      update[name] = std::move(*value);
    }
  }
  if (update.empty()) {
    unit.local = *current;
    return std::nullopt;
  }
  // Added only after the check for an empty update, which these two members would otherwise
  // defeat.
  update["key"] = unit.key;
  update["version"] = unit.version;
  return PendingWrite{unit_id, std::move(update), *current, false};
}

void record_saved_item(SyncContext& context, const PendingWrite& write, const Saved& saved) {
  const bool is_note = is_note_unit(write.unit_id);
  const std::string card_id = card_id_of_unit(write.unit_id);
  if (write.created && !is_note) context.board.bind_item_key(card_id, saved.item.key);

  const Item item = saved.unchanged ? unchanged_item(context, saved) : saved.item;
  ItemData remote = remote_item_fields(context.board, write.unit_id, item);
  context.remote_items.insert_or_assign(item.key, item);
  Unit& unit = context.state.units[write.unit_id];
  unit.key = item.key;
  unit.version = item.version;
  unit.local = write.snapshot;
  unit.remote = std::move(remote);
  ++context.report.pushed;

  // The unit and the held item are up to date by now, so a failure to save the card doesn't undo
  // them. Only a new item has a key that the card must take on.
  if (!write.created) return;
  const auto index = context.board.cards.index_of(card_id);
  if (!index) return;
  Card card = context.board.cards[*index].card;
  (is_note ? card.zotero_note : card.zotero) = item.key;
  save_card_if_changed(context, *index, std::move(card));
}

}  // namespace orvu::zotero
