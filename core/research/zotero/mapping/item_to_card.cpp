/*
 * Carries an item in comparison form over to a card of the board. Fields go to the card's own
 * members where one stands for them and otherwise into its stored item fields, so that they aren't
 * lost. Relations become connections, looked up through the board's tables of keys, and a
 * collection becomes a group in the layout. The board's dirty flags record which of its link and
 * layout have changed.
 */
#include "research/zotero/mapping/item_to_card.h"

#include <unordered_set>

#include "base/text.h"
#include "research/zotero/json_values.h"
#include "research/zotero/mapping/card_note.h"
#include "research/zotero/mapping/stored_fields.h"
#include "research/zotero/note_markdown.h"

namespace orvu::zotero {
namespace {

using Texts = std::vector<std::string>;

/// Those of `current` that are `wanted` or that `stays` names, in their order, then the new ones.
Texts merge_in_order(Texts current, const Texts& wanted, auto stays) {
  // With current a, b, c and wanted d, c, where nothing else stays, a and b go, c keeps its place
  // and d is appended: c, d.
  const std::unordered_set<std::string> is_wanted(wanted.begin(), wanted.end());
  std::erase_if(current,
                [&](const auto& text) { return !is_wanted.contains(text) && !stays(text); });
  std::unordered_set<std::string> present(current.begin(), current.end());
  for (const std::string& text : wanted) {
    // The insert fails for a text that is present already, which also keeps a repeat within wanted
    // from being added twice.
    if (present.insert(text).second) current.push_back(text);
  }
  return current;
}

/// The text field of `card` that stands for the item's field `name`, if there is one.
std::optional<std::string>* text_field_for(Card& card, std::string_view name, bool is_web_page) {
  const bool is_link = card.kind == CardKind::Link;
  if (!is_link && !is_attachment_kind(card.kind)) return nullptr;
  if (name == "title") return &card.title;
  if (name == "url") return &card.url;
  if (is_link && name == "abstractNote") return &card.description;
  if (is_link && name == "accessDate") return &card.fetched;
  // For other item types the site name has no member here and ends up among the stored fields.
  if (is_link && name == "websiteTitle" && is_web_page) return &card.site;
  return nullptr;
}

void apply_note(Card& card, const ItemData& remote) {
  if (is_attachment_kind(card.kind)) {
    // An attachment takes the whole note as Markdown. Other kinds have the HTML taken apart,
    // because it can also carry a title, a quote and an address.
    card.note = item_note_markdown(remote);
  } else {
    apply_note_html(card, item_text_field(remote, "note").value_or(""));
  }
}

std::optional<std::string> link_of_doi(const Json& doi) {
  if (is_blank(json_text(doi))) return std::nullopt;
  return doi_link(json_text(doi));
}

/// Gives a link card whose item has no address that of its DOI. An address that the user has typed
/// meanwhile stays, whatever became of the DOI.
void fill_address_from_doi(Card& card, const ItemData& remote, const Json& stored) {
  // The card still holds its old stored fields here, so this compares the address with the link of
  // the previous DOI. If the DOI changes from 10.1000/a to 10.1000/b, an address made from the
  // first moves on to the second, while a typed one matches neither and stays.
  const bool follows_doi =
      !card.url || card.url == link_of_doi(json_member(stored_item_fields(card), "DOI"));
  if (item_text_field(remote, "url") || !follows_doi) return;
  card.url = link_of_doi(item_field(remote, "DOI"));
  if (!card.url) card.url = link_of_doi(json_member(stored, "DOI"));
}

std::string group_for_collection(SyncedBoard& board, const std::string& key) {
  for (const auto& [group_id, collection] : board.link.groups) {
    // A link entry whose group has left the layout is passed over, and a new group is made
    // instead.
    if (collection == key && board.layout.has_group(group_id)) return group_id;
  }
  const auto name = board.collection_names.find(key);
  const std::string group_id =
      board.layout.add_named_group(name == board.collection_names.end() ? "Zotero" : name->second);
  // Entries still holding this key belong to groups that are gone. Removing them leaves the new
  // group as the only one for the collection.
  std::erase_if(board.link.groups, [&](const auto& entry) { return entry.second == key; });
  board.link.groups.emplace(group_id, key);
  board.link_dirty = true;
  return group_id;
}

}  // namespace

void apply_item_fields(Card& card, const ItemData& remote, const Texts& changed) {
  // A working copy. The card's own stored fields stay as they were until the end, because
  // fill_address_from_doi needs the previous DOI from them.
  Json stored = stored_item_fields(card);
  const bool is_link = card.kind == CardKind::Link;
  // The incoming type wins over the stored one, so an item that has just become a web page has its
  // site name taken into the card.
  const bool is_web_page =
      item_text_field(remote, "itemType").value_or(stored_item_type(card)) == "webpage";

  for (const std::string& name : changed) {
    if (name == "relations" || name == "collections") continue;
    if (auto* field = text_field_for(card, name, is_web_page)) {
      *field = item_text_field(remote, name);
    } else if (name == "note" && !is_link) {
      apply_note(card, remote);
    } else if (name == "tags") {
      // Topics that remain keep the card's order and new ones follow; those the item no longer has
      // are dropped.
      card.topics = merge_in_order(card.topics, json_string_list(item_field(remote, name)),
                                   [](const auto&) { return false; });
    } else if (remote.contains(name)) {
      stored[name] = item_field(remote, name);
    } else {
      // A changed field that is missing from the comparison form was emptied, so its stored value
      // goes too.
      stored.erase(name);
    }
  }

  const auto bears_on_address = [](const auto& name) { return name == "url" || name == "DOI"; };
  // Runs after the loop, when both the address and the stored DOI are up to date in whatever order
  // their names came.
  if (is_link && std::ranges::any_of(changed, bears_on_address)) {
    fill_address_from_doi(card, remote, stored);
  }
  store_item_fields(card, std::move(stored));
}

void apply_item_relations(const SyncedBoard& board, Card& card, const ItemData& remote) {
  const auto& incoming = board.cards.connected_to(card.id);
  const auto is_own = [&](const std::string& id) {
    return std::ranges::count(card.connections, id) > 0;
  };

  Texts related;
  for (const std::string& key : json_string_list(item_field(remote, "relations"))) {
    const auto found = board.card_by_key.find(key);
    if (found == board.card_by_key.end() || found->second == card.id) continue;
    // Skips a relation held by the other card alone, since taking it in would make a connection in
    // both directions out of one.
    if (!incoming.contains(found->second) || is_own(found->second))
      related.push_back(found->second);
  }

  const auto is_unknown_to_zotero = [&](const auto& id) { return !board.key_by_card.contains(id); };
  // A connection to a card without an item can't appear among the relations, so its absence there
  // doesn't mean that it was removed.
  card.connections = merge_in_order(card.connections, related, is_unknown_to_zotero);
  // Looks at the merged connections, so a note goes together with the connection it belongs to.
  std::erase_if(card.connection_notes, [&](const auto& entry) { return !is_own(entry.first); });
}

void apply_item_collections(SyncedBoard& board, const std::string& card_id,
                            const ItemData& remote) {
  Texts keys = json_string_list(item_field(remote, "collections"));
  // Without any collection there is nothing to decide a group by, and the card stays where it is.
  // The board's own collection alone, in contrast, takes the card out of all groups.
  if (keys.empty()) return;
  std::erase(keys, board.link.collection);

  std::optional<std::string> group_id;
  // A card gets one group. With several subcollections the first key decides, which is the lowest
  // in a list built by string_set_array.
  if (!keys.empty()) group_id = group_for_collection(board, keys.front());
  // A group made just above is still empty, and this move fills it before empty groups are swept.
  if (board.layout.move_to_group(card_id, group_id)) board.layout_dirty = true;
}

std::string item_note_markdown(const ItemData& remote) {
  return note_html_to_markdown(parse_note_html(item_text_field(remote, "note").value_or("")));
}

}  // namespace orvu::zotero
