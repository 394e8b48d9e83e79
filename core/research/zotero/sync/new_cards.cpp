/*
 * Makes cards from Zotero items that have none in the space, and brings back removed cards whose
 * items changed afterwards. Creation picks a kind, fills a draft from the item's fields, downloads
 * an attachment if there is one, and only then writes the card file and adds the card to the
 * board. The unit is recorded last, from the finished board, so that the next pass finds no
 * difference. A restored card goes the same way, and its note is then merged in separately.
 */
#include "research/zotero/sync/new_cards.h"

#include "base/text.h"
#include "research/attachments.h"
#include "research/card_files.h"
#include "research/card_names.h"
#include "research/draft.h"
#include "research/zotero/failure.h"
#include "research/zotero/json_values.h"
#include "research/zotero/mapping/card_to_item.h"
#include "research/zotero/mapping/item_to_card.h"
#include "research/zotero/mapping/remote_fields.h"
#include "research/zotero/mapping/unit_id.h"
#include "research/zotero/note_tree.h"
#include "research/zotero/sync/merge.h"

namespace orvu::zotero {
namespace {

constexpr double first_place = 24;
constexpr double below_the_board = 320;
constexpr double column_step = 248;
constexpr double row_step = 280;
constexpr size_t row_length = 4;

std::optional<std::string> data_text(const Json& data, std::string_view name) {
  return json_string(json_member(data, name));
}

// Other link modes, and items without one, have no file to fetch from Zotero's storage.
bool is_downloadable(const std::optional<std::string>& link_mode) {
  return link_mode == "imported_url" || link_mode == "imported_file";
}

/// A note that opens with a quotation, after its heading if it has one, is a quote card.
CardKind note_kind(const Json& data) {
  std::vector<NoteNode> nodes = parse_note_html(data_text(data, "note").value_or(""));
  // Blank text between the tags would otherwise hide the heading or the quotation at the front.
  std::erase_if(nodes, [](const NoteNode& node) { return node.is_text() && is_blank(node.text); });
  size_t first = 0;
  if (!nodes.empty() && nodes[0].name == "h1") first = 1;
  return first < nodes.size() && nodes[first].name == "blockquote" ? CardKind::Quote
                                                                   : CardKind::Note;
}

/// The card's kind; nothing for an attachment that no card stands for.
std::optional<CardKind> kind_of_item(const Json& data, const std::string& file_name) {
  const auto type = data_text(data, "itemType");
  if (type == "note") return note_kind(data);
  if (type != "attachment") return CardKind::Link;
  const auto link_mode = data_text(data, "linkMode");
  // The kind of a stored file rests on its name's extension alone, which is why `file_name_of` is
  // asked before the kind is chosen.
  if (is_downloadable(link_mode)) return guess_kind_from_extension(file_name);
  if (link_mode == "linked_url") return CardKind::Link;
  return std::nullopt;
}

std::string file_name_of(const Json& data) {
  for (const char* name : {"filename", "title"}) {
    const auto text = data_text(data, name);
    if (text && !is_blank(*text)) return *text;
  }
  return "file";
}

void place_new_card(SyncContext& context, const std::string& card_id) {
  Placement& placement = context.placement;
  // The origin is found once per pass, since the new cards enter the layout themselves and would
  // push it further down each time. Cards at (100, 50) and (24, 400) give the leftmost x and the
  // greatest y plus 320, so (24, 720).
  if (!placement.origin) {
    const auto& places = context.board.layout->cards;
    Layout::Position origin{first_place, first_place};
    if (!places.empty()) {
      origin = {places.begin()->second.x, places.begin()->second.y};
      for (const auto& [id, place] : places) {
        origin.x = std::min(origin.x, place.x);
        origin.y = std::max(origin.y, place.y);
      }
      origin.y += below_the_board;
    }
    placement.origin = origin;
  }
  // New cards fill rows of four. From an origin of (24, 720) the sixth has n = 5, so column 1 and
  // row 1, and lands at (272, 1000).
  const size_t n = placement.count++;
  context.board.layout.place(
      card_id, {placement.origin->x + static_cast<double>(n % row_length) * column_step,
                placement.origin->y + static_cast<double>(n / row_length) * row_step});
  context.board.layout_dirty = true;
}

void restore_note(SyncContext& context, const std::string& card_id) {
  const std::string note_id = note_unit_id(card_id);
  const auto unit = context.state.units.find(note_id);
  if (unit == context.state.units.end()) return;
  // Copied, because erasing the unit destroys the string.
  const std::string key = unit->second.key;
  // Without its old snapshots the note counts as Zotero's alone, so the card takes it whole.
  context.state.units.erase(unit);
  const auto note = current_item(context, key);
  const auto index = context.board.cards.index_of(card_id);
  // With the note gone or in the trash, its unit stays forgotten and the card comes back without
  // it.
  if (!note || is_in_trash(*note) || !index) return;
  Card card = context.board.cards[*index].card;
  // The link is saved before the merge, which fills in the text but doesn't set this key.
  card.zotero_note = key;
  save_card_if_changed(context, *index, std::move(card));
  merge_remote_item(context, note_id, *note, false);
}

}  // namespace

void create_card_from_item(SyncContext& context, const std::string& card_id, const Item& item) {
  const std::string file_name = file_name_of(item.data);
  const auto kind = kind_of_item(item.data, file_name);
  // No card will stand for this item, so its key must not stay bound to the id.
  if (!kind) return context.board.unbind_item_key(card_id);

  const ItemData remote = remote_item_fields(context.board, card_id, item);
  Card card = build_card_from_draft({.kind = *kind});
  card.id = card_id;
  // There is no card side to weigh against, so every field of the item is taken.
  std::vector<std::string> names;
  for (const auto& [name, value] : remote) names.push_back(name);
  apply_item_fields(card, remote, names);
  apply_item_relations(context.board, card, remote);

  // The download comes before the card file is written, so a failure leaves no card without its
  // attachment.
  if (is_downloadable(data_text(item.data, "linkMode"))) {
    std::string bytes;
    try {
      bytes = context.remote.download_file(item.key);
    } catch (const ApiError& error) {
      if (error.kind() != FailureKind::Other) throw;
      add_notice(context, fmt::format("Orvu couldn't download {} from Zotero: {}. It tries again "
                                      "on the next sync.",
                                      card_label(card), error.detail()));
      // The library version stays where it is, so the item is received again and the creation gets
      // another try.
      context.keep_version = true;
      return context.board.unbind_item_key(card_id);
    }
    card.file = failing_as_save([&] {
      return write_research_file(context.space, make_import_name(card_id, file_name), bytes,
                                 context.notice);
    });
  }

  card.zotero = item.key;
  CardEntry entry =
      failing_as_save([&] { return create_card_file(context.space, card, context.notice); });
  // The card in memory must equal what a later load gives, or the tidying done by the file format
  // would look like an edit.
  entry.card = read_back(entry.card);
  const auto path = attachment_path(context, entry.card);
  const std::optional<FileStamp> stamp = path ? file_stamp(*path) : std::nullopt;

  context.board.cards.add(std::move(entry));
  context.report.changed_files = true;
  ++context.report.pulled;
  context.board.bind_item_key(card_id, item.key);
  apply_item_collections(context.board, card_id, remote);
  // A card that already has a place in the layout keeps it.
  if (!context.board.layout->cards.contains(card_id)) place_new_card(context, card_id);

  // `local` is built after the key, groups and place are set, so the snapshot includes what they
  // add to the fields. `file` is empty for a card without an attachment.
  context.state.units.insert_or_assign(
      card_id, Unit{.key = item.key,
                    .version = item.version,
                    .local = build_item_fields(context.board, card_id).value_or(ItemData{}),
                    .remote = remote,
                    .file = stamp,
                    .md5 = data_text(item.data, "md5")});
}

void restore_removed_card(SyncContext& context, const std::string& unit_id, const Item& item) {
  if (is_note_unit(unit_id)) return merge_remote_item(context, unit_id, item, false);
  // The old snapshots describe the removed card; the creation records a new unit if it succeeds.
  context.state.units.erase(unit_id);
  create_card_from_item(context, unit_id, item);
  const Card* card = context.board.cards.find(unit_id);
  // Nothing was created, for instance after a failed download, so there is no return to report.
  if (!card) return;
  // Taken before `restore_note`, whose save may replace the card behind the pointer.
  const std::string label = card_label(*card);
  restore_note(context, unit_id);
  add_notice(context, fmt::format("{} changed in Zotero after you removed it here, so Orvu brought "
                                  "it back.",
                                  label));
}

}  // namespace orvu::zotero
