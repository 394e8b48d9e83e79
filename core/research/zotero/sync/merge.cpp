/*
 * Takes a changed or removed Zotero item into its card by a three-way merge. Each unit in the
 * state holds two snapshots of the last agreement, one of the card's fields and one of the item's,
 * and a side counts as edited when it differs from its own snapshot. The merge decides field by
 * field, saves the card, then advances the snapshots only where both sides agree, so what is left
 * shows the push what to send. Removals use the same snapshots to tell an untouched card, which is
 * archived, from an edited one, which stays.
 */
#include "research/zotero/sync/merge.h"

#include <set>

#include "research/zotero/failure.h"
#include "research/zotero/json_values.h"
#include "research/zotero/mapping/card_to_item.h"
#include "research/zotero/mapping/item_to_card.h"
#include "research/zotero/mapping/remote_fields.h"
#include "research/zotero/mapping/stored_fields.h"
#include "research/zotero/mapping/unit_id.h"

namespace orvu::zotero {
namespace {

/// A field has the same value in both maps, or is absent from both.
bool same_field(const ItemData& a, const ItemData& b, const std::string& name) {
  return item_field(a, name) == item_field(b, name);
}

// Absence is copied as well: a field missing in `from` is erased, or a stale snapshot value would
// later pass for an edit.
void copy_field(ItemData& onto, const ItemData& from, const std::string& name) {
  const auto found = from.find(name);
  if (found == from.end()) {
    onto.erase(name);
  } else {
    onto.insert_or_assign(name, found->second);
  }
}

/// When the card's file was written as loaded, as Zotero writes its times; empty when unknown.
std::string card_file_time(const SyncContext& context, const CardEntry& entry) {
  // The loaded time is preferred because saves made during the pass would make the card look newer
  // than its last edit. With no usable time the result is empty, which sorts before any date, so
  // Zotero counts as newer.
  const auto loaded = context.loaded_times.find(entry.card.id);
  const auto time = loaded == context.loaded_times.end() ? entry.modified : loaded->second;
  if (!time || *time < SystemTime()) return "";
  return utc_timestamp(*time);
}

void take_remote_fields(SyncContext& context, Card& card, const std::string& unit_id,
                        const ItemData& remote, const std::vector<std::string>& taken) {
  // A note is one value, so `taken` plays no part and the whole text is replaced.
  if (is_note_unit(unit_id)) {
    card.note = item_note_markdown(remote);
    return;
  }
  apply_item_fields(card, remote, taken);
  if (std::ranges::count(taken, "relations")) apply_item_relations(context.board, card, remote);
  if (std::ranges::count(taken, "collections")) {
    apply_item_collections(context.board, card.id, remote);
  }
}

/// Zotero's value for `name` means what the card holds: it would read back unchanged. A card file
/// tidies white space, for one, which must not count as an edit on either side.
bool reads_back_the_same(SyncContext& context, const Card& card, const std::string& unit_id,
                         const ItemData& remote, const std::string& name) {
  // Collections are applied to the board and not to the card, so a trial on a copy of the card
  // couldn't show whether they agree.
  if (name == "relations" || name == "collections") return false;
  Card taken = card;
  take_remote_fields(context, taken, unit_id, remote, {name});
  return read_back(taken) == read_back(card);
}

enum class Decision { Agreed, Card, Zotero };

// The order of the tests is the merge rule. With both snapshots at "A", a card at "B" and Zotero
// at "A" give Card, while a card at "A" and Zotero at "C" give Zotero. If both moved, the later
// side wins, and equal times go to the card. Without a unit the snapshots are empty, so a field
// that only one side has is kept from that side.
Decision decide(const std::string& name, const ItemData& local, const ItemData& remote,
                const ItemData& local_base, const ItemData& remote_base, bool no_unit,
                bool zotero_newer) {
  if (same_field(local, remote, name)) return Decision::Agreed;
  if (no_unit && name == "collections") return Decision::Card;
  const bool card_unchanged = same_field(local, local_base, name);
  const bool zotero_unchanged = same_field(remote, remote_base, name);
  if (zotero_unchanged) return Decision::Card;
  if (card_unchanged) return Decision::Zotero;
  return zotero_newer ? Decision::Zotero : Decision::Card;
}

void download_notice(SyncContext& context, const Card& card, const ApiError& error) {
  add_notice(context, fmt::format("Orvu couldn't download the new file for {} from Zotero: {}. It "
                                  "tries again on the next sync.",
                                  card_label(card), error.detail()));
  // Keeping the library version makes the item come again. The caller returns without recording
  // the new MD5, so the next pass still sees the file as replaced.
  context.keep_version = true;
}

void refresh_attachment(SyncContext& context, const std::string& card_id, const Item& item) {
  const Card* card = context.board.cards.find(card_id);
  if (!card || !is_attachment_kind(card->kind) || !card->file) return;
  const auto md5 = json_string(json_member(item.data, "md5"));
  const auto path = attachment_path(context, *card);
  if (!md5 || !path) return;

  Unit& unit = context.state.units[card_id];
  const auto current = file_stamp(*path);
  // The local file is untouched if its stamp equals the recorded one, or if there is neither file
  // nor stamp. A file that was deleted or edited here isn't overwritten.
  const bool as_left = current ? unit.file == current : !unit.file;
  bool wrote = false;
  if (unit.md5 && unit.md5 != md5 && as_left) {
    std::string bytes;
    try {
      bytes = context.remote.download_file(item.key);
    } catch (const ApiError& error) {
      // Only failures of this kind are left for the next sync; the others go on to the caller.
      if (error.kind() != FailureKind::Other) throw;
      return download_notice(context, *card, error);
    }
    failing_as_save([&] { write_file_with_saving_temp(*path, bytes, context.notice); });
    context.report.changed_files = true;
    ++context.report.pulled;
    wrote = true;
  }
  // The stamp of a file edited here stays the old one, so that `changed_since_sync` still finds
  // the edit. A new stamp is taken only after a download or when none was recorded.
  if (wrote || !unit.file) unit.file = file_stamp(*path);
  unit.md5 = md5;
}

}  // namespace

void merge_remote_item(SyncContext& context, const std::string& unit_id, const Item& item,
                       bool no_unit) {
  const std::string card_id = card_id_of_unit(unit_id);
  const auto index = context.board.cards.index_of(card_id);
  if (!index) return;
  context.remote_items.insert_or_assign(item.key, item);
  if (!is_note_unit(unit_id)) context.board.bind_item_key(card_id, item.key);

  const CardEntry& entry = context.board.cards[*index];
  const ItemData remote = remote_item_fields(context.board, unit_id, item);
  const ItemData local = build_item_fields(context.board, unit_id).value_or(ItemData{});
  const auto unit_found = context.state.units.find(unit_id);
  const Unit base = unit_found == context.state.units.end() ? Unit{} : unit_found->second;
  const std::string zotero_date = json_string(json_member(item.data, "dateModified")).value_or("");
  const bool zotero_newer = zotero_date > card_file_time(context, entry);

  std::set<std::string> names;
  // The snapshots add names that a side has since dropped, so that a deletion is decided like any
  // other change.
  for (const ItemData* map : {&local, &remote, &base.local, &base.remote}) {
    for (const auto& [name, value] : *map) names.insert(name);
  }
  std::vector<std::string> taken;
  std::set<std::string> agreed;
  for (const std::string& name : names) {
    Decision decision = decide(name, local, remote, base.local, base.remote, no_unit, zotero_newer);
    // Such a field isn't written to the card, but both spellings enter the snapshots below, so
    // neither side counts as edited next time.
    if (decision != Decision::Agreed &&
        reads_back_the_same(context, entry.card, unit_id, remote, name)) {
      decision = Decision::Agreed;
    }
    if (decision == Decision::Zotero) taken.push_back(name);
    if (decision == Decision::Agreed) agreed.insert(name);
  }

  if (!taken.empty()) {
    Card card = entry.card;
    take_remote_fields(context, card, unit_id, remote, taken);
    ++context.report.pulled;
    save_card_if_changed(context, *index, std::move(card));
  }

  // Built again after the save, since the card may now hold other values than those decided on,
  // for instance an edit merged in from its file.
  const ItemData local_after = build_item_fields(context.board, unit_id).value_or(ItemData{});
  Unit& unit = context.state.units[unit_id];
  unit.key = item.key;
  unit.version = item.version;
  for (const std::string& name : names) {
    const bool is_taken = std::ranges::count(taken, name) > 0;
    // A field that the card won keeps its old snapshots. With the card at "B", Zotero at "A" and
    // both snapshots at "A", the recorded local value stays "A", so "B" still counts as unsent.
    if (is_taken || agreed.contains(name) || same_field(local_after, remote, name)) {
      copy_field(unit.local, local_after, name);
      copy_field(unit.remote, remote, name);
    }
  }
  if (!is_note_unit(unit_id)) refresh_attachment(context, card_id, item);
}

namespace {

/// The card's fields with the collection of its group as the last sync knew it. Zotero deleting
/// that collection is no edit of the card.
std::optional<ItemData> fields_before_dropped_groups(const SyncedBoard& board,
                                                     const std::string& unit_id) {
  auto fields = build_item_fields(board, unit_id);
  if (!fields || is_note_unit(unit_id)) return fields;
  const auto group = board.layout.group_of(unit_id);
  // The deleted collection's key is put back for the comparison only; the board itself isn't
  // changed.
  const auto dropped = group ? board.dropped_groups.find(*group) : board.dropped_groups.end();
  if (dropped != board.dropped_groups.end()) {
    fields->insert_or_assign("collections", Json::array({dropped->second}));
  }
  return fields;
}

}  // namespace

bool changed_since_sync(const SyncContext& context, const std::string& unit_id) {
  const auto unit = context.state.units.find(unit_id);
  if (unit == context.state.units.end()) return true;
  const auto differs = [&](const std::string& id, const Unit& recorded) {
    const auto now = fields_before_dropped_groups(context.board, id);
    // A unit whose fields can no longer be built counts as changed.
    return !now || *now != recorded.local;
  };
  if (differs(unit_id, unit->second)) return true;
  if (is_note_unit(unit_id)) return false;

  const std::string note_id = note_unit_id(unit_id);
  const auto note = context.state.units.find(note_id);
  if (note != context.state.units.end() && differs(note_id, note->second)) return true;
  const Card* card = context.board.cards.find(unit_id);
  const auto path = card ? attachment_path(context, *card) : std::nullopt;
  // A file missing from disk has no stamp, which differs from a recorded one and so counts as a
  // change. Without a recorded stamp there is nothing to compare.
  return path && unit->second.file && file_stamp(*path) != unit->second.file;
}

void apply_remote_removal(SyncContext& context, const std::string& unit_id) {
  // The judgement has to come first, because the removal erases the units that it rests on.
  apply_remote_removal(context, unit_id, changed_since_sync(context, unit_id));
}

void return_to_space(SyncContext& context, const std::string& card_id, const Item& item) {
  // Passing `no_unit` for a card that may have a unit makes the card win its collections, so the
  // item's absence from the space doesn't take it out of its groups.
  merge_remote_item(context, card_id, item, true);
  const auto unit = context.state.units.find(card_id);
  if (unit == context.state.units.end()) return;
  // As agreed now, the item lies in none of the space's collections: the push puts it back.
  unit->second.local.erase("collections");
  unit->second.remote.erase("collections");
}

void merge_edited_card(SyncContext& context, const std::string& unit_id, const Item& item) {
  // The item's place matters for a card only; a note is merged wherever its item lies.
  if (!is_note_unit(unit_id) && !is_in_space(context, item)) {
    return return_to_space(context, unit_id, item);
  }
  merge_remote_item(context, unit_id, item, false);
}

void apply_remote_removal(SyncContext& context, const std::string& unit_id, bool changed) {
  const std::string card_id = card_id_of_unit(unit_id);
  const bool is_note = is_note_unit(unit_id);
  const auto index = context.board.cards.index_of(card_id);
  // Forgetting a card drops its note's unit and its key binding too, while forgetting a note
  // leaves the card's link alone.
  const auto forget = [&] {
    context.state.units.erase(unit_id);
    if (is_note) return;
    context.state.units.erase(note_unit_id(card_id));
    context.board.unbind_item_key(card_id);
  };
  if (!index) return forget();

  Card card = context.board.cards[*index].card;
  forget();
  if (is_note) {
    card.zotero_note.reset();
    // A note edited here keeps its text and loses only its link.
    if (!changed) card.note.clear();
    return save_card_if_changed(context, *index, std::move(card));
  }
  // `archive_card` refuses when the file has changed since it was loaded. The card is then treated
  // like an edited one and falls through to the code below.
  if (!changed && archive_card(context, *index)) {
    ++context.report.removed;
    return;
  }
  // Both keys go, as the old items must not be taken for this card's when it is sent again.
  card.zotero.reset();
  card.zotero_note.reset();
  add_notice(context, fmt::format("{} was removed from Zotero, but it changed here since the last "
                                  "sync, so Orvu adds it to Zotero again.",
                                  card_label(card)));
  save_card_if_changed(context, *index, std::move(card));
}

}  // namespace orvu::zotero
