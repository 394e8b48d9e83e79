/*
 * Runs the outgoing half of a pass as a short loop of cycles over one shared `SyncContext`. A
 * cycle gathers its writes in a single list, posts them in batches, and only then turns to file
 * uploads. The steps talk through the context's board and state rather than through return values,
 * so their order matters: collections come before the item fields built from the board, and fresh
 * remote changes are merged before edits are worked out. Work that depends on an earlier cycle's
 * results is picked up by the next one.
 */
#include "research/zotero/sync/push.h"

#include "base/text.h"
#include "research/zotero/mapping/attachment_names.h"
#include "research/zotero/mapping/card_to_item.h"
#include "research/zotero/mapping/remote_fields.h"
#include "research/zotero/mapping/stored_fields.h"
#include "research/zotero/mapping/unit_id.h"
#include "research/zotero/sync/batched_writes.h"
#include "research/zotero/sync/link_metadata.h"
#include "research/zotero/sync/merge.h"
#include "research/zotero/sync/uploads.h"

namespace orvu::zotero {
namespace {

// Bounds the loop even if cycles keep finding something to send; what is left then waits for a
// later pass.
constexpr int max_push_cycles = 4;

void mirror_groups(SyncContext& context) {
  for (const GroupToMirror& group : groups_needing_collections(context)) {
    const Collection made = context.remote.create_collection(
        group.name.empty() ? "Untitled group" : group.name, context.board.link.collection);
    context.board.collection_keys.insert(made.key);
    context.board.collection_names.insert_or_assign(made.key, made.name);
    context.board.link.groups.insert_or_assign(group.id, made.key);
    // Written after each group, not once at the end: a later `create_collection` may throw, and a
    // key that wasn't recorded would have its group mirrored a second time.
    write_link(context.space, context.board.link, context.notice);
  }
}

std::optional<PendingWrite> new_item_write(SyncContext& context, size_t index) {
  Card card = context.board.cards[index].card;
  if (card.kind == CardKind::Link && card.url && !card.zotero_fields) {
    fetch_link_metadata(context, card);
  }
  std::optional<std::string> link_mode;
  if (is_attachment_kind(card.kind)) {
    link_mode = attachment_link_mode(context, card);
    // The card still has neither key nor unit, so `queue_new_items` considers it again in the next
    // cycle or pass.
    if (!link_mode) return std::nullopt;
  }
  context.state.told.erase(card.id);
  // Must come before the fields are built: they are read from the board by card id, so metadata
  // fetched into this copy would otherwise be missing from them. `card` is moved from here, hence
  // the fresh reference below.
  save_card_if_changed(context, index, std::move(card));

  const Card& saved = context.board.cards[index].card;
  const ItemData fields = *build_item_fields(context.board, saved.id);
  Json data = Json::object();
  for (const auto& [name, value] : fields) {
    // A field that yields nothing to send is left out of `data` but stays in `fields`, which
    // travels with the write.
    if (auto sent = item_links_from_card(context.board, name, fields, Json())) data[name] = *sent;
  }
  if (link_mode == imported_file_mode) {
    const std::string file_name = attachment_file_name(saved);
    data["filename"] = file_name;
    data["contentType"] = attachment_content_type(file_name);
  }
  return PendingWrite{saved.id, std::move(data), fields, true};
}

void queue_new_items(SyncContext& context, std::vector<PendingWrite>& writes) {
  // Goes by index because `new_item_write` saves cards into the list being walked.
  for (size_t index = 0; index < context.board.cards.entries().size(); ++index) {
    const Card& card = context.board.cards[index].card;
    if (card.zotero || context.state.units.contains(card.id)) continue;
    if (auto write = new_item_write(context, index)) writes.push_back(std::move(*write));
  }
}

/// Takes in what Zotero changed of the edited cards' items, which this pass hasn't seen yet.
void refresh_changed(SyncContext& context) {
  std::set<std::string> held;
  for (const auto& [key, item] : context.remote_items) held.insert(key);
  const std::vector<MappedKey> pairs = mapped_keys(changed_units(context), context.state, held);
  std::vector<std::string> keys;
  for (const MappedKey& pair : pairs) keys.push_back(pair.key);
  const std::vector<Item> items = fetch_items_by_keys(context, keys);
  // A key that brings back no item counts the same as an item in the trash: the removal is applied
  // here instead of the edit being sent.
  for (const MappedKey& pair : pairs) {
    const auto item = std::ranges::find(items, pair.key, &Item::key);
    if (item != items.end() && !is_in_trash(*item)) {
      merge_edited_card(context, pair.unit_id, *item);
    } else {
      apply_remote_removal(context, pair.unit_id);
    }
  }
}

bool takes_child_note(const SyncContext& context, const Card& card) {
  const std::string type = stored_item_type(card);
  return card.kind == CardKind::Link && type != "note" && type != "attachment" &&
         !is_blank(card.note) && !card.zotero_note &&
         !context.state.units.contains(note_unit_id(card.id)) &&
         context.state.units.contains(card.id);
}

void queue_child_notes(const SyncContext& context, std::vector<PendingWrite>& writes) {
  for (const CardEntry& entry : context.board.cards.entries()) {
    if (!takes_child_note(context, entry.card)) continue;
    ItemData note = put_note_field(entry.card.note);
    const Json data = {{"itemType", "note"},
                       {"parentItem", context.state.units.at(entry.card.id).key},
                       {"note", item_field(note, "note")}};
    writes.push_back({note_unit_id(entry.card.id), data, std::move(note), true});
  }
}

/// Tells whether another cycle is due.
bool push_cycle(SyncContext& context) {
  mirror_groups(context);
  std::vector<PendingWrite> writes;
  queue_new_items(context, writes);
  refresh_changed(context);
  // Asked afresh, since the refresh above may have merged or removed units that were changed
  // before it.
  for (const std::string& unit_id : changed_units(context)) {
    if (auto write = build_item_update(context, unit_id)) writes.push_back(std::move(*write));
  }
  queue_child_notes(context, writes);
  post_items_batched(context, writes, true);
  // Comes after the post because an upload is addressed by item key. A true result calls for
  // another cycle even when nothing was written.
  const bool relinked = context.options.upload_files && upload_attachments(context);
  return !writes.empty() || relinked;
}

}  // namespace

std::vector<GroupToMirror> groups_needing_collections(const SyncContext& context) {
  std::vector<GroupToMirror> groups;
  for (const Layout::Group& group : context.board.layout->groups) {
    if (context.board.link.groups.contains(group.id)) continue;
    const bool holds_card = std::ranges::any_of(
        group.cards, [&](const auto& id) { return context.board.cards.find(id) != nullptr; });
    // A group named "  Methods " gives "Methods"; one of blanks alone gives "", which
    // `mirror_groups` turns into "Untitled group".
    if (holds_card) groups.push_back({group.id, std::string(trim(group.name))});
  }
  return groups;
}

std::vector<std::string> changed_units(const SyncContext& context) {
  std::vector<std::string> changed;
  for (const auto& [id, unit] : context.state.units) {
    const auto fields = build_item_fields(context.board, id);
    // A unit for which no fields can be built is not counted as an edit.
    if (fields && *fields != unit.local) changed.push_back(id);
  }
  return changed;
}

void push_cards(SyncContext& context) {
  for (int cycle = 0; cycle < max_push_cycles && push_cycle(context); ++cycle) {
  }
}

}  // namespace orvu::zotero
