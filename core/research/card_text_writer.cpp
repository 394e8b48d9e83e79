/*
 * Turns a card into the text of its file: a front matter block between two --- lines, then the
 * quote as a Markdown block quote, then the note. The helpers append to one string, so the order
 * of calls in `format_card_text` is the order in the file. Known keys whose value is empty are
 * left out. Front matter texts have their whitespace collapsed so that each stays on one line.
 */
#include <set>

#include "base/text.h"
#include "research/card_keys.h"
#include "research/card_names.h"
#include "research/card_text.h"
#include "research/yaml_scalar.h"

namespace orvu {
namespace {

void write_front_matter_key(std::string& text, std::string_view key, std::string_view value) {
  const std::string line = collapse_whitespace(value);
  if (!line.empty()) text += fmt::format("{}: {}\n", key, quote_yaml_scalar(line));
}

void write_texts(std::string& text, const Card& card, std::span<const card_keys::Text> keys) {
  // Each entry pairs a key with a pointer to a member of `Card`, so the key tables alone decide
  // which texts are written and in what order.
  for (const auto& [key, field] : keys) {
    if (card.*field) write_front_matter_key(text, key, *(card.*field));
  }
}

/// Not collapsed like the others: the spacing inside the JSON's strings must survive.
void write_zotero_fields(std::string& text, std::string_view fields) {
  // Trimming comes first so that a line break at the very end doesn't count. One inside would end
  // the front matter line early, so such a value is dropped whole.
  fields = trim(fields);
  if (fields.empty() || fields.find_first_of("\r\n") != fields.npos) return;
  text += fmt::format("zotero-fields: {}\n", quote_yaml_scalar(fields));
}

void write_list(std::string& text, std::string_view key, const std::vector<std::string>& items) {
  // Expects items that are already quoted. The items a and b under `topics` give the lines
  // "topics:", "  - a" and "  - b"; without items the key is left out too.
  if (!items.empty()) text += fmt::format("{}:\n  - {}\n", key, join(items, "\n  - "));
}

std::vector<std::string> topic_items(const Card& card) {
  std::vector<std::string> items;
  for (const std::string& topic : card.topics) {
    if (!is_blank(topic)) items.push_back(quote_yaml_scalar(collapse_whitespace(topic)));
  }
  return items;
}

std::string connection_item(const Card& card, const std::string& id) {
  const auto note = card.connection_notes.find(id);
  // Notes are looked up by the collapsed id. Without a usable note the item is the bare id;
  // otherwise the id b_2 with the note "see   also" gives b_2, a colon and the quoted text "see
  // also".
  if (note == card.connection_notes.end() || is_blank(note->second) || !can_carry_note(id)) {
    return quote_yaml_scalar(id);
  }
  return id + ": " + quote_yaml_scalar(collapse_whitespace(note->second));
}

std::vector<std::string> connection_items(const Card& card) {
  std::vector<std::string> items;
  std::set<std::string> written;
  for (const std::string& connection : card.connections) {
    const std::string id = collapse_whitespace(connection);
    // `insert` answers false for an id already seen, so a repeated connection is written once, at
    // its first place.
    if (!id.empty() && written.insert(id).second) items.push_back(connection_item(card, id));
  }
  return items;
}

void write_extra_key(std::string& text, const ExtraKey& extra) {
  const std::string key = collapse_whitespace(extra.key);
  // The reader splits a line at its first colon, so the key "a:b" would come back as "a". Known
  // keys belong to the card's own fields and would otherwise appear twice.
  if (key.empty() || contains(key, ":") || card_keys::is_known(key)) return;
  const std::string value = collapse_whitespace(extra.value);
  // A list goes out without quotes, or it would be read back as a text. The brackets are looked
  // for in the uncollapsed value, so one with a space before "[" counts as text.
  const bool is_list = extra.value.starts_with('[') && extra.value.ends_with(']');
  text += fmt::format("{}: {}\n", key, is_list ? value : quote_yaml_scalar(value));
}

void write_quote(std::string& text, std::string_view quote) {
  if (is_blank(quote)) return;
  text += '\n';
  const std::string lines = replace_all(trim_end(quote), "\r\n", "\n");
  for (const std::string_view line : split_lines(lines)) {
    // An empty line still gets its ">", which keeps the quote one block: "a", "", "b" become ">
    // a", ">", "> b".
    text += line.empty() ? ">\n" : fmt::format("> {}\n", line);
  }
}

void write_note(std::string& text, std::string_view note) {
  // The blank line before the note matters: directly below a quote, Markdown would take the note's
  // first line as part of it.
  if (!is_blank(note)) text += fmt::format("\n{}\n", replace_all(trim(note), "\r\n", "\n"));
}

}  // namespace

std::string format_card_text(const Card& card) {
  std::string text = "---\n";
  write_front_matter_key(text, "id", card.id);
  write_front_matter_key(text, "kind", name_of(card.kind));
  write_texts(text, card, card_keys::before_created);
  write_front_matter_key(text, "created", card.created);
  write_texts(text, card, card_keys::after_created);
  if (card.zotero_fields) write_zotero_fields(text, *card.zotero_fields);
  write_list(text, "topics", topic_items(card));
  write_list(text, "connections", connection_items(card));
  for (const ExtraKey& extra : card.extra) write_extra_key(text, extra);
  text += "---\n";
  if (card.quote) write_quote(text, *card.quote);
  write_note(text, card.note);
  return text;
}

}  // namespace orvu
