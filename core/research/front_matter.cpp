/*
 * Reads the front matter at the head of a card file line by line and answers its entries together
 * with the text after the closing line. A line either starts an entry or adds an item to the last
 * one, so their order matters. Entries hold their own strings, but the body is a view of the
 * caller's text, which has to outlive it.
 */
#include "research/front_matter.h"

#include "base/text.h"
#include "base/utf8.h"
#include "research/yaml_scalar.h"

namespace orvu {
namespace {

void add_item(FrontMatterEntry& entry, std::string_view text) {
  // Comes before the check for an empty item, so a key whose only item is empty still counts as a
  // list.
  if (!entry.items) entry.items.emplace();
  std::string item = unquote_yaml_scalar(text);
  if (!item.empty()) entry.items->push_back(std::move(item));
}

/// The pieces between the commas that stand outside quotes.
std::vector<std::string_view> split_inline_list(std::string_view list) {
  std::vector<std::string_view> pieces;
  std::optional<char> open_quote;
  size_t start = 0;
  for (size_t index = 0; index < list.size(); ++index) {
    const char c = list[index];
    // Within double quotes a backslash shields the next character, so \" doesn't end the text. The
    // list "a, b", c thus has two pieces, as its first comma is quoted.
    if (open_quote == '"' && c == '\\') {
      ++index;
    } else if (open_quote) {
      if (c == *open_quote) open_quote.reset();
    } else if (c == '"' || c == '\'') {
      open_quote = c;
    } else if (c == ',') {
      pieces.push_back(list.substr(start, index - start));
      start = index + 1;
    }
  }
  pieces.push_back(list.substr(start));
  return pieces;
}

FrontMatterEntry read_entry(std::string_view key, std::string_view value) {
  FrontMatterEntry entry;
  entry.key = key;
  // Both tests together need at least two characters, so `size() - 2` can't wrap around.
  if (value.starts_with('[') && value.ends_with(']')) {
    for (const auto piece : split_inline_list(value.substr(1, value.size() - 2))) {
      add_item(entry, piece);
    }
  } else {
    entry.value = unquote_yaml_scalar(value);
  }
  return entry;
}

void read_line(std::string_view line, std::vector<FrontMatterEntry>& entries) {
  const std::string_view text = trim(line);
  if (text.empty() || text.starts_with('#')) return;
  const bool indented = line.starts_with(' ') || line.starts_with('\t');
  // An indented dash always starts an item, but at the margin it needs a space or nothing after
  // it, so "-a: b" there is still a key.
  if (indented ? text.starts_with('-') : text.starts_with("- ") || text == "-") {
    // An item before the first key has no entry to join and is dropped.
    if (!entries.empty()) add_item(entries.back(), text.substr(1));
  } else if (const auto halves = split_once(text, ":"); halves && !indented) {
    // Only the first colon splits, so "time: 10:30" gives the value 10:30. Indented lines without
    // a dash are skipped.
    entries.push_back(read_entry(trim(halves->first), trim(halves->second)));
  }
}

std::string_view take_line(std::string_view& text) {
  // Without a line break the whole remainder is the last line, and `text` becomes empty, which
  // ends the caller's loop.
  const auto [line, rest] = split_once(text, "\n").value_or(std::pair(text, std::string_view()));
  text = rest;
  return line;
}

}  // namespace

FrontMatter read_front_matter(std::string_view text) {
  text = without_byte_order_mark(text);
  if (!consume_prefix(text, "---\n") && !consume_prefix(text, "---\r\n")) {
    throw CardTextError("the file doesn't start with front matter (a line with ---)");
  }
  std::vector<FrontMatterEntry> entries;
  while (!text.empty()) {
    const std::string_view line = take_line(text);
    // `trim_end` lets a closing line with "\r" count, but an indented one doesn't. `text` already
    // starts after that line.
    if (trim_end(line) == "---") return {std::move(entries), text};
    read_line(line, entries);
  }
  throw CardTextError("the front matter has no closing --- line");
}

}  // namespace orvu
