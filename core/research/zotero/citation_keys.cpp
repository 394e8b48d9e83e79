#include "research/zotero/citation_keys.h"

#include <algorithm>
#include <unordered_set>

#include "base/error.h"
#include "base/text.h"

namespace orvu {
namespace {

constexpr std::size_t max_key_bytes = 200;

/// Takes `text` up to and with the next `mark`. Without one, it takes all and answers nothing.
std::string_view take_through(std::string_view& text, std::string_view mark) {
  const auto halves = split_once(text, mark);
  text = halves ? halves->second : "";
  return halves ? halves->first : "";
}

/// Takes the next command, and answers its list of keys when it is a citation.
std::string_view take_key_list(std::string_view& latex) {
  take_through(latex, "\\");
  const std::string_view name(latex.begin(), std::ranges::find_if_not(latex, is_ascii_letter));
  if (!contains(name, "cite")) return "";
  latex.remove_prefix(name.size());
  while (latex.starts_with('[')) take_through(latex, "]");
  return consume_prefix(latex, "{") ? take_through(latex, "}") : "";
}

bool is_usable_key(std::string_view key) {
  return !key.empty() && key.size() <= max_key_bytes && !has_whitespace_or_control(key);
}

}  // namespace

std::vector<std::string> extract_citation_keys(std::string_view latex) {
  std::vector<std::string> keys;
  std::unordered_set<std::string_view> seen;
  while (!latex.empty()) {
    for (const auto piece : split(take_key_list(latex), ",")) {
      const auto key = trim(piece);
      if (!key.empty() && seen.insert(key).second) keys.emplace_back(key);
    }
  }
  return keys;
}

void check_citation_keys(const std::vector<std::string>& keys) {
  if (keys.empty() || !std::ranges::all_of(keys, is_usable_key)) {
    throw Error("Zotero sent citation keys Orvu can't use.");
  }
}

}  // namespace orvu
