/*
 * Turns an item's data into the comparison form and works out what to write back for a field.
 * Reading narrows the item to what the board knows: related items with a card, and collections of
 * its space. Writing starts from the local value and adds what reading left out of the latest
 * remote data, so that foreign links and the types of tags survive. Both directions use the same
 * tests for what belongs to the board, and these have to agree or a link would be lost or come
 * back after its removal.
 */
#include "research/zotero/mapping/remote_fields.h"

#include "base/text.h"
#include "research/zotero/json_values.h"
#include "research/zotero/mapping/unit_id.h"

namespace orvu::zotero {
namespace {

using Texts = std::vector<std::string>;

/// Item URIs are names, not addresses: Zotero compares them as text, "http" included.
constexpr std::string_view item_uri_origin = "http://zotero.org";
// Connections are read from and written to this predicate alone; others are carried along as they
// are.
constexpr const char* related_items_predicate = "dc:relation";

Texts relation_uris(const Json& data) {
  const Json& uris = json_member(json_member(data, "relations"), related_items_predicate);
  // A single relation may come as a bare text instead of a list.
  return uris.is_string() ? Texts{json_text(uris)} : json_string_list(uris);
}

/// The key of the item that `uri` names, if a card stands for that item.
std::optional<std::string> synced_relation_key(const SyncedBoard& board, std::string_view uri) {
  const auto halves = split_once(trim(uri), "/items/");
  if (!halves) return std::nullopt;
  std::string key(halves->second);
  if (!board.card_by_key.contains(key)) return std::nullopt;
  return key;
}

Texts related_keys(const SyncedBoard& board, const Item& item) {
  Texts keys;
  for (const std::string& uri : relation_uris(item.data)) {
    const auto key = synced_relation_key(board, uri);
    // An item related to itself is left out, as a card has no use for a connection to itself.
    if (key && *key != item.key) keys.push_back(*key);
  }
  return keys;
}

Texts tag_texts(const Json& data) {
  Texts texts;
  for (const Json& tag : json_elements(json_member(data, "tags"))) {
    // Takes a tag either as an object with a "tag" member or as the bare text.
    texts.push_back(json_text(tag.is_object() ? json_member(tag, "tag") : tag));
  }
  return texts;
}

void append_once(Texts& texts, const std::string& text) {
  if (std::ranges::find(texts, text) == texts.end()) texts.push_back(text);
}

Json relations_to_write(const SyncedBoard& board, const Texts& keys, const Json& remote) {
  Texts uris;
  for (const std::string& key : keys) {
    uris.push_back(
        fmt::format("{}{}/items/{}", item_uri_origin, library_path(board.link.library), key));
  }
  for (const std::string& uri : relation_uris(remote)) {
    // A relation to an item with a card is not copied from the remote data: if it is missing from
    // the keys, it was removed on the board and must not return.
    if (!synced_relation_key(board, uri)) append_once(uris, uri);
  }

  const Json& kept = json_member(remote, "relations");
  // A new item has no relations to start from, so anything but an object begins as an empty one.
  Json relations = kept.is_object() ? kept : Json::object();
  // Erased first, so that the predicate disappears when no relation is left instead of keeping its
  // old list.
  relations.erase(related_items_predicate);
  if (!uris.empty()) relations[related_items_predicate] = uris;
  return relations;
}

Json tags_to_write(const Texts& texts, const Json& remote) {
  const auto known = json_elements(json_member(remote, "tags"));
  Json tags = Json::array();
  for (const std::string& text : texts) {
    const auto same = std::ranges::find_if(
        known, [&](const Json& tag) { return json_member(tag, "tag") == text; });
    // Reusing the remote tag whole keeps its other members, such as its type.
    tags.push_back(same == known.end() ? Json{{"tag", text}} : *same);
  }
  return tags;
}

Json collections_to_write(const SyncedBoard& board, Texts keys, const Json& remote) {
  for (const std::string& key : json_string_list(json_member(remote, "collections"))) {
    // Keys within the space are decided by the card. With keys SUB00000 and remote ROOT0000,
    // OTHER000, the result is SUB00000, OTHER000.
    if (!board.collection_keys.contains(key)) append_once(keys, key);
  }
  return keys;
}

/// What clears a field that holds `value`.
Json empty_like(const Json& value) {
  // A list is cleared with [], an object with {}, and any other value with an empty text.
  return value.is_structured() ? Json(value.type()) : Json("");
}

}  // namespace

ItemData remote_item_fields(const SyncedBoard& board, std::string_view unit_id, const Item& item) {
  // A note unit is compared by its text alone, so other fields of the item can't make it look
  // changed.
  if (is_note_unit(unit_id)) {
    ItemData fields;
    put_item_field(fields, "note", json_member(item.data, "note"));
    return fields;
  }

  Texts collections = json_string_list(json_member(item.data, "collections"));
  std::erase_if(collections, [&](const auto& key) { return !board.collection_keys.contains(key); });

  ItemData fields = plain_item_fields(item.data);
  put_item_field(fields, "tags", string_set_array(tag_texts(item.data)));
  put_item_field(fields, "relations", string_set_array(related_keys(board, item)));
  // If no collection of the space remains, the empty list leaves the field out altogether.
  put_item_field(fields, "collections", string_set_array(collections));
  return fields;
}

std::optional<Json> item_links_from_card(const SyncedBoard& board, std::string_view name,
                                         const ItemData& local, const Json& remote) {
  const Json& value = item_field(local, name);
  // The three lists are handled before the test for null, because a list emptied on the card still
  // has to be merged with the foreign entries of the remote one.
  if (name == "relations") return relations_to_write(board, json_string_list(value), remote);
  if (name == "tags") return tags_to_write(json_string_list(value), remote);
  if (name == "collections") return collections_to_write(board, json_string_list(value), remote);
  if (!value.is_null()) return value;
  if (remote.contains(name)) return empty_like(json_member(remote, name));
  return std::nullopt;
}

}  // namespace orvu::zotero
