/*
 * Keeps the item fields of a card as JSON text and leaves out a type or link mode that the card's
 * kind already implies. The readers fall back to the same defaults, so what storing leaves out is
 * still answered.
 */
#include "research/zotero/mapping/stored_fields.h"

#include "base/text.h"
#include "io/service_addresses.h"
#include "research/zotero/json_values.h"

namespace orvu::zotero {
namespace {

std::string stored_text(const Card& card, std::string_view name, const char* fallback) {
  return json_string(json_member(stored_item_fields(card), name)).value_or(fallback);
}

}  // namespace

bool is_attachment_kind(CardKind kind) {
  return kind == CardKind::Pdf || kind == CardKind::Image || kind == CardKind::File;
}

const char* item_type_of_kind(CardKind kind) {
  if (kind == CardKind::Link) return "webpage";
  return is_attachment_kind(kind) ? "attachment" : "note";
}

Json stored_item_fields(const Card& card) {
  Json fields;
  if (card.zotero_fields) attempt([&] { fields = parse_json(*card.zotero_fields); });
  return fields.is_object() ? fields : Json::object();
}

void store_item_fields(Card& card, Json fields) {
  // For a `Pdf` card the type "attachment" is dropped, while "note" would be kept. The card's kind
  // must be set before this call, since it decides what is left out.
  if (json_member(fields, "itemType") == item_type_of_kind(card.kind)) fields.erase("itemType");
  if (is_attachment_kind(card.kind) && json_member(fields, "linkMode") == imported_file_mode) {
    fields.erase("linkMode");
  }
  // Without the reset, a card whose last field went would keep its old text.
  card.zotero_fields.reset();
  if (!fields.empty()) card.zotero_fields = dump_json(with_sorted_members(std::move(fields)));
}

std::string stored_item_type(const Card& card) {
  return stored_text(card, "itemType", item_type_of_kind(card.kind));
}

std::string stored_link_mode(const Card& card) {
  return stored_text(card, "linkMode", imported_file_mode);
}

std::string doi_link(std::string_view doi) {
  // The link is written into cards, so it names the public resolver whatever this process asks.
  return fmt::format("{}/{}", ServiceAddresses().doi_resolver, trim(doi));
}

}  // namespace orvu::zotero
