/*
 * Words counts, lists of names and sentences for the user, without keeping any state.
 */
#include "pandoc/phrases.h"

#include <fmt/format.h>

#include <span>

#include "base/text.h"

namespace orvu {

std::string_view word_for(size_t count, std::string_view one, std::string_view many) {
  return count == 1 ? one : many;
}

std::string count_phrase(size_t count, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", count, word_for(count, one, many));
}

std::string join_names(const std::vector<std::string>& names) {
  constexpr size_t most_named = 4;
  // Also keeps an empty list away from the subtraction below, which would wrap around.
  if (names.size() < 2) return join(names, "");

  // Four names give three and the last one. Six give three and "3 more". Five give "2 more", so "1
  // more" never appears.
  const size_t leading = std::min(names.size(), most_named) - 1;
  const std::string last =
      names.size() > most_named ? fmt::format("{} more", names.size() - leading) : names.back();
  return fmt::format("{} and {}", join(std::span(names).first(leading), ", "), last);
}

std::string join_quoted_names(std::vector<std::string> names) {
  for (std::string& name : names) name = fmt::format("\"{}\"", name);
  return join_names(names);
}

std::string with_full_stop(std::string_view text) {
  // An empty text isn't closed either and becomes a lone full stop.
  const bool is_closed = text.ends_with('.') || text.ends_with('!') || text.ends_with('?');
  return fmt::format("{}{}", text, is_closed ? "" : ".");
}

void add_once(std::vector<std::string>& list, std::string_view text) {
  // Compares with each entry in turn, which suits short lists, and keeps the order of first
  // appearance.
  if (std::ranges::find(list, text) == list.end()) list.emplace_back(text);
}

}  // namespace orvu
