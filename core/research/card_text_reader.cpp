/*
 * Reads the text of a card file into a `Card`. The front matter is first sorted into single
 * values, lists and unknown keys, and the known ones are then fetched by name, most of them
 * through the tables in `card_keys`. The body comes last, because whether it can hold a quote
 * depends on the kind.
 */
#include <map>
#include <set>

#include "base/text.h"
#include "research/card_keys.h"
#include "research/card_names.h"
#include "research/card_text.h"
#include "research/yaml_scalar.h"

namespace orvu {
namespace {

// Puts a list under an unknown key on one line, as extra keys are kept as text: `Doe` and `1999`
// become `[Doe, "1999"]`, quoted so that the year still reads as text.
std::string inline_list(std::vector<std::string> items) {
  std::ranges::transform(items, items.begin(), quote_yaml_scalar);
  return "[" + join(items, ", ") + "]";
}

/// The entries of a front matter by key. Of a repeated known key the last one counts.
struct SortedEntries {
  explicit SortedEntries(const std::vector<FrontMatterEntry>& entries) {
    for (const auto& [key, value, items] : entries) {
      if (key.empty()) continue;
      if (!card_keys::is_known(key)) {
        // Unknown keys keep their order and their repeats.
        extra.push_back({key, items ? inline_list(*items) : value});
      } else if (items) {
        // Lists and values are kept apart, so `id: [a]` leaves no text for `id` and the card is
        // refused.
        lists[key] = *items;
      } else {
        values[key] = value;
      }
    }
  }

  std::optional<std::string> text(std::string_view key) const {
    const auto found = values.find(key);
    return found == values.end() ? std::nullopt : trim_optional(found->second);
  }

  std::string required_text(std::string_view key) const {
    if (auto value = text(key)) return *std::move(value);
    throw CardTextError("the front matter has no {}", key);
  }

  // `std::less<>` lets `find` take a `string_view` without making a string of it.
  std::map<std::string, std::string, std::less<>> values;
  std::map<std::string, std::vector<std::string>> lists;
  std::vector<ExtraKey> extra;
};

CardKind read_kind(const std::string& word) {
  if (const auto kind = parse_card_kind(word)) return *kind;
  throw CardTextError("\"{}\" isn't a card kind Orvu knows", word);
}

/// The id and the note of an item of `connections`.
std::pair<std::string, std::string> split_connection(std::string_view item) {
  const auto halves = split_once(item, ":");
  // When the first half can't carry a note, the whole item is the id: `d e: f` connects to `d e:
  // f`.
  if (!halves || !can_carry_note(trim(halves->first))) return {std::string(trim(item)), ""};
  return {std::string(trim(halves->first)),
          collapse_whitespace(unquote_yaml_scalar(halves->second))};
}

void read_connections(Card& card, const std::vector<std::string>& items) {
  std::set<std::string> seen;
  for (const std::string& item : items) {
    const auto [id, note] = split_connection(item);
    // The first mention wins: of `x: one` and `x: two`, the note `one` stays.
    if (id.empty() || !seen.insert(id).second) continue;
    card.connections.push_back(id);
    if (!note.empty()) card.connection_notes.emplace(id, note);
  }
}

void read_quote_and_note(Card& card, std::vector<std::string_view> lines) {
  auto line = lines.begin();
  // Takes one `>` and at most one space off a line, so deeper indentation stays in the quote. The
  // first line without `>` ends it; later ones with `>` belong to the note.
  for (; line != lines.end() && consume_prefix(*line, ">"); ++line) consume_prefix(*line, " ");
  card.quote = join(std::span(lines.begin(), line), "\n");
  card.note = trim(join(std::span(line, lines.end()), "\n"));
}

void read_body(Card& card, std::string_view raw_body) {
  std::string body = replace_all(raw_body, "\r\n", "\n");
  // For a body of nothing but newlines the search gives `npos`, which erases it whole.
  body.erase(0, body.find_first_not_of('\n'));
  if (card.kind == CardKind::Quote && body.starts_with('>')) {
    // The lines are views into `body`, which outlives the call.
    read_quote_and_note(card, split_lines(body));
  } else {
    // Trims the end alone, so the indentation of the first line survives.
    card.note = trim_end(body);
  }
}

}  // namespace

std::optional<CardKind> parse_card_kind(std::string_view word) {
  return enum_named<CardKind>(ascii_lower(trim(word)));
}

Card parse_card_text(std::string_view text) {
  const FrontMatter front_matter = read_front_matter(text);
  SortedEntries entries(front_matter.entries);
  Card card;
  card.id = entries.required_text("id");
  card.kind = read_kind(entries.required_text("kind"));
  for (const auto& [key, field] : card_keys::before_created) card.*field = entries.text(key);
  card.created = entries.text("created").value_or("");
  for (const auto& [key, field] : card_keys::after_created) card.*field = entries.text(key);
  card.zotero_fields = entries.text("zotero-fields");
  // `[]` adds an empty list when the key is missing, so `entries` can't be const.
  card.topics = std::move(entries.lists["topics"]);
  read_connections(card, entries.lists["connections"]);
  card.extra = std::move(entries.extra);
  read_body(card, front_matter.body);
  return card;
}

}  // namespace orvu
