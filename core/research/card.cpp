/*
 * Converts cards, their extra keys and board entries to and from JSON, and defines the order of
 * entries on a board. The field table sits on a local type derived from `Card`, and the card codec
 * converts through that type in both directions. An entry is encoded by merging its own keys with
 * those of its card, so it relies on the card codec.
 */
#include "research/card.h"

namespace orvu {
namespace {

/// Keeps the long record out of the header, so that it is compiled once.
struct CardRecord : Card {
  static constexpr auto record() {
    // The strings are the keys of the JSON form and differ from some member names, such as
    // "fetchFailed" for `fetch_failed`. Renaming one changes what callers must send.
    return Record{"Card",
                  Field{"id", &Card::id},
                  Field{"kind", &Card::kind},
                  Field{"title", &Card::title},
                  Field{"url", &Card::url},
                  Field{"site", &Card::site},
                  Field{"description", &Card::description},
                  Field{"image", &Card::image},
                  Field{"file", &Card::file},
                  Field{"created", &Card::created},
                  Field{"fetched", &Card::fetched},
                  Field{"fetchFailed", &Card::fetch_failed},
                  Field{"library", &Card::library},
                  Field{"from", &Card::from},
                  Field{"cited", &Card::cited},
                  Field{"zotero", &Card::zotero},
                  Field{"zoteroNote", &Card::zotero_note},
                  Field{"zoteroFields", &Card::zotero_fields},
                  Field{"topics", &Card::topics}.defaulted(),
                  Field{"connections", &Card::connections}.defaulted(),
                  Field{"connectionNotes", &Card::connection_notes}.defaulted(),
                  Field{"quote", &Card::quote},
                  Field{"note", &Card::note}.defaulted(),
                  Field{"extra", &Card::extra}.defaulted()};
  }
};

}  // namespace

Json JsonCodec<ExtraKey>::encode(const ExtraKey& extra) {
  return Json::array({extra.key, extra.value});
}

ExtraKey JsonCodec<ExtraKey>::decode(const Json& json) {
  constexpr std::string_view pair = "a tuple of size 2";
  if (!json.is_array()) throw wrong_json_type(json, pair);
  if (json.size() != 2) {
    // One element gives "invalid length 1, expected a tuple of size 2", and three give "invalid
    // length 3, expected fewer elements in array".
    throw JsonError("invalid length {}, expected {}", json.size(),
                    json.size() < 2 ? pair : "fewer elements in array");
  }
  return {decode_json<std::string>(json[0]), decode_json<std::string>(json[1])};
}

Json JsonCodec<Card>::encode(const Card& card) {
  // Copies the card into the derived type, which adds no data of its own.
  return encode_json(CardRecord{card});
}

Card JsonCodec<Card>::decode(const Json& json) {
  // Returning cuts the result down to its `Card` part, which loses nothing for the same reason.
  return decode_json<CardRecord>(json);
}

Json JsonCodec<CardEntry>::encode(const CardEntry& entry) {
  Json object = {{"path", entry.path},
                 {"page", encode_json(entry.page)},
                 {"fileSize", encode_json(entry.file_size)}};
  // Equal keys would be overwritten by the card's, so a new card field must not be called "path",
  // "page" or "fileSize".
  object.update(encode_json(entry.card));
  return object;
}

std::strong_ordering compare_card_entries(const CardEntry& a, const CardEntry& b) {
  // Compares `created` as text: "2024" comes before "2024-05", and an empty text before both.
  // Equal times fall back to the file name.
  return std::tie(a.card.created, a.path) <=> std::tie(b.card.created, b.path);
}

}  // namespace orvu
