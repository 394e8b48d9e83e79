#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "base/time.h"

namespace orvu {

enum class CardKind { Link, Pdf, Image, File, Quote, Note };

constexpr auto enum_names(CardKind) {
  return std::array{"link", "pdf", "image", "file", "quote", "note"};
}

/// A front-matter key that Orvu doesn't define, carried along for whoever wrote it.
struct ExtraKey {
  std::string key;
  std::string value;

  bool operator==(const ExtraKey&) const = default;
};

/// Written as the pair `[key, value]`.
template <>
struct JsonCodec<ExtraKey> {
  static Json encode(const ExtraKey& extra);
  static ExtraKey decode(const Json& json);
};

/// One piece of research. Times are UTC texts that nothing validates: people edit card files, and
/// Zotero may give a bare date.
struct Card {
  std::string id;
  CardKind kind = CardKind::Note;
  std::optional<std::string> title;
  std::optional<std::string> url;
  std::optional<std::string> site;
  std::optional<std::string> description;
  /// The preview: a web address, or a reference like `file`.
  std::optional<std::string> image;
  /// The attachment: "files/" and its name.
  std::optional<std::string> file;
  std::string created;
  std::optional<std::string> fetched;
  std::optional<std::string> fetch_failed;
  /// The id of the card's counterpart in the shared library.
  std::optional<std::string> library;
  /// The project from which a card came into the library.
  std::optional<std::string> from;
  /// The key under which the card was cited.
  std::optional<std::string> cited;
  std::optional<std::string> zotero;
  std::optional<std::string> zotero_note;
  /// JSON text of the Zotero fields that have no field here.
  std::optional<std::string> zotero_fields;
  std::vector<std::string> topics;
  /// The ids of connected cards, and notes on those connections by id.
  std::vector<std::string> connections;
  std::map<std::string, std::string> connection_notes;
  std::optional<std::string> quote;
  std::string note;
  std::vector<ExtraKey> extra;

  bool operator==(const Card&) const = default;
};

template <>
struct JsonCodec<Card> {
  static Json encode(const Card& card);
  static Card decode(const Json& json);
};

/// A card together with what the disk holds of it.
struct CardEntry {
  /// The name of the card's file in the research folder.
  std::string path;
  /// The name of its saved page, when there is one.
  std::optional<std::string> page;
  /// The size of its attachment, when there is one.
  std::optional<uint64_t> file_size;
  /// When the card's file was last written, as of making this entry. Not part of the JSON form.
  std::optional<SystemTime> modified;
  Card card;
};

/// One flat object: the entry's own keys, then the card's.
template <>
struct JsonCodec<CardEntry> {
  static Json encode(const CardEntry& entry);
};

/// The order of a board: oldest first, then by file name.
std::strong_ordering compare_card_entries(const CardEntry& a, const CardEntry& b);

}  // namespace orvu
