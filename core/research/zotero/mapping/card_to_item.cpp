/*
 * Builds the Zotero fields of a card's own item or of its child note, for comparison and sending.
 * An own item starts from the fields stored with the card, over which the card's current values
 * are laid according to its kind. Topics, connections and board group then become tags, relations
 * and the collection. Connections and groups are resolved through the board's maps.
 */
#include "research/zotero/mapping/card_to_item.h"

#include "research/card_names.h"
#include "research/zotero/mapping/card_note.h"
#include "research/zotero/mapping/stored_fields.h"
#include "research/zotero/mapping/unit_id.h"
#include "research/zotero/note_html.h"

namespace orvu::zotero {
namespace {

// Missing and blank texts both arrive as an empty text, so a field that the user cleared is put as
// empty rather than passed over.
void put_trimmed(ItemData& data, const std::string& name, const std::optional<std::string>& text) {
  put_item_field(data, name, trim_optional(text).value_or(""));
}

void put_link_fields(ItemData& data, const Card& card) {
  // A card got that address for want of one in Zotero, so it doesn't go back.
  const auto doi = item_text_field(data, "DOI");
  // Only an exact match with the link made from the DOI is held back; any other address on the
  // card is sent.
  const bool is_doi_link = doi && card.url == doi_link(*doi);

  put_trimmed(data, "title", card.title);
  put_trimmed(data, "url", is_doi_link ? std::nullopt : card.url);
  put_trimmed(data, "abstractNote", card.description);
  put_trimmed(data, "accessDate", card.fetched);
  if (item_field(data, "itemType") == "webpage") put_trimmed(data, "websiteTitle", card.site);
}

void put_attachment_fields(ItemData& data, const Card& card) {
  // `try_emplace` keeps a link mode that came with the stored fields and fills in the imported
  // file mode only where there is none.
  data.try_emplace("linkMode", imported_file_mode);
  put_trimmed(data, "title", card.title);
  put_trimmed(data, "url", card.url);
  put_item_field(data, "note", markdown_to_note_html(card.note));
}

/// Zotero's relations have no direction, so a connection is sent from both of its ends.
std::vector<std::string> related_item_keys(const SyncedBoard& board, const Card& card) {
  std::vector<std::string> keys;
  const auto add = [&](const std::string& id) {
    const auto found = board.key_by_card.find(id);
    // A connected card without a key has no item to relate to yet, so it is left out.
    if (found != board.key_by_card.end()) keys.push_back(found->second);
  };
  std::ranges::for_each(card.connections, add);
  std::ranges::for_each(board.cards.connected_to(card.id), add);

  const auto own = board.key_by_card.find(card.id);
  // Drops the card's own key, so that an item isn't related to itself.
  if (own != board.key_by_card.end()) std::erase(keys, own->second);
  return keys;
}

// Falls back to the space's own collection when the card is in no group or its group has no
// subcollection. The result refers into `board`, which must outlive it.
const std::string& collection_of(const SyncedBoard& board, const Card& card) {
  const auto& subcollections = board.link.groups;
  const auto group = board.layout.group_of(card.id);
  const auto found = group ? subcollections.find(*group) : subcollections.end();
  return found == subcollections.end() ? board.link.collection : found->second;
}

}  // namespace

std::optional<ItemData> build_item_fields(const SyncedBoard& board, std::string_view unit_id) {
  const Card* card = board.cards.find(card_id_of_unit(unit_id));
  if (!card) return std::nullopt;
  // A note unit shares its card with the card's own unit but yields only the `note` field.
  return is_note_unit(unit_id) ? put_note_field(card->note) : card_item_fields(board, *card);
}

ItemData card_item_fields(const SyncedBoard& board, const Card& card) {
  // The stored fields have to come first: the link branch below reads `DOI` and `itemType` from
  // them, and the values put later replace stored ones. The kind decides the item type only when
  // none is stored, so a stored type such as a journal article survives.
  ItemData data = plain_item_fields(stored_item_fields(card));
  if (!item_field(data, "itemType").is_string()) data["itemType"] = item_type_of_kind(card.kind);

  if (card.kind == CardKind::Link) {
    put_link_fields(data, card);
  } else if (is_attachment_kind(card.kind)) {
    put_attachment_fields(data, card);
  } else {
    put_item_field(data, "note", card_to_note_html(card));
  }

  put_item_field(data, "tags", string_set_array(card.topics));
  put_item_field(data, "relations", string_set_array(related_item_keys(board, card)));
  put_item_field(data, "collections", string_set_array({collection_of(board, card)}));
  return data;
}

ItemData put_note_field(std::string_view markdown) {
  ItemData data;
  put_item_field(data, "note", markdown_to_note_html(markdown));
  return data;
}

}  // namespace orvu::zotero
