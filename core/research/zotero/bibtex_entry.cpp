/*
 * Reads a BibTeX entry through a `string_view` that the take functions shorten from the front by
 * what they consume. parse_bibtex_entry finds the type, skips the citation key and then alternates
 * between a field's name and take_value. Values stay LaTeX, because bibtex_creators needs their
 * braces to tell an institution from people before it turns the names into text.
 */
#include "research/zotero/bibtex_entry.h"

#include "base/text.h"
#include "base/utf8.h"
#include "research/zotero/latex_text.h"

namespace orvu {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr std::string_view name_separator = " and ";

/// Where `mark` first stands outside all braces of `text`.
std::size_t find_outside_braces(std::string_view text, std::string_view mark) {
  std::ptrdiff_t depth = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // The test comes before the count so that "}" can itself be the mark: in "{GPU} Book}" the
    // first one stands at depth 1 and is passed over, the last at depth 0.
    if (depth == 0 && text.substr(at).starts_with(mark)) return at;
    depth += (text[at] == '{') - (text[at] == '}');
  }
  return npos;
}

/// Takes `text` up to and with the next `mark` outside braces, or all of it, and answers it
/// without.
std::string_view take_until(std::string_view& text, std::string_view mark) {
  // Without a mark the length is npos, and `substr` takes everything.
  const auto taken = text.substr(0, find_outside_braces(text, mark));
  text.remove_prefix(taken.size());
  consume_prefix(text, mark);
  return taken;
}

/// Takes a number or the name of a macro; nothing when `text` begins with white space.
std::string_view take_bare_part(std::string_view& text) {
  std::size_t length = 0;
  // `length` catches up with `next` only after a character that belongs to the part, so the one
  // that ends it stays in `text`.
  for (std::size_t next = 0; next < text.size(); length = next) {
    const char32_t c = next_code_point(text, next);
    if (is_whitespace(c) || c == '#' || c == ',' || c == '}') break;
  }
  const auto part = text.substr(0, length);
  text.remove_prefix(length);
  return part;
}

/// Takes a value, whose parts "#" joins, and the "," or "}" that ends it.
std::string take_value(std::string_view& text) {
  std::string value;
  // Leading blanks don't stall the loop: take_bare_part takes nothing, then trim_start removes
  // them. For `jan # " 1",` the turns add "jan", nothing and " 1", which makes "jan 1".
  while (!text.empty() && !consume_prefix(text, ",") && !consume_prefix(text, "}")) {
    if (consume_prefix(text, "\"")) {
      value += take_until(text, "\"");
    } else if (consume_prefix(text, "{")) {
      value += take_until(text, "}");
    } else if (!consume_prefix(text, "#")) {
      value += take_bare_part(text);
    }
    text = trim_start(text);
  }
  return value;
}

Json person(std::string_view creator_type, std::string_view first, std::string_view last) {
  return {{"creatorType", creator_type}, {"firstName", trim(first)}, {"lastName", trim(last)}};
}

Json single_name(std::string_view creator_type, std::string_view name) {
  return {{"creatorType", creator_type}, {"name", name}};
}

Json creator_from_name(std::string_view creator_type, std::string_view name) {
  if (const auto halves = split_once(name, ","))
    return person(creator_type, halves->second, halves->first);
  const auto blank = name.rfind(' ');
  if (blank == npos) return single_name(creator_type, name);
  return person(creator_type, name.substr(0, blank), name.substr(blank));
}

/// Whether one pair of braces holds the whole name, unlike in "{\'E}mile {Zola}".
bool is_institution(std::string_view name) {
  // "{Zola}" without its first brace is "Zola}", where the closing one is found at 4, the last
  // position. The test for empty is needed because 0 - 1 would wrap to npos, which is also the
  // answer of a search that fails.
  return consume_prefix(name, "{") && !name.empty() &&
         find_outside_braces(name, "}") == name.size() - 1;
}

}  // namespace

std::optional<std::string_view> BibtexEntry::field(std::string_view name) const {
  for (const auto& [field_name, value] : fields) {
    if (field_name == name) return value;
  }
  return std::nullopt;
}

std::optional<BibtexEntry> parse_bibtex_entry(std::string_view text) {
  const auto at = text.find('@');
  // Without an "@" this search starts at npos and fails as well, so one test covers both cases.
  const auto bracket = text.find_first_of("{(", at);
  if (bracket == npos) return std::nullopt;
  BibtexEntry entry{.type = ascii_lower(trim(text.substr(at + 1, bracket - at - 1)))};

  const auto comma = text.find(',', bracket);
  text = comma == npos ? "" : text.substr(comma + 1);
  // A "}" before the next "=" ends the entry, even after a trailing comma. take_value has already
  // consumed the "," behind a value, so each turn starts at a name.
  for (auto end = text.find_first_of("=}"); end != npos && text[end] == '=';
       end = text.find_first_of("=}")) {
    std::string name = ascii_lower(trim(text.substr(0, end)));
    text.remove_prefix(end + 1);
    entry.fields.emplace_back(std::move(name), take_value(text));
  }
  return entry;
}

Json bibtex_creators(const BibtexEntry& entry, std::string_view name,
                     std::string_view creator_type) {
  Json creators = Json::array();
  // A line break next to an "and" must become a blank here, or name_separator wouldn't match.
  const std::string all = collapse_whitespace(entry.field(name).value_or(""));
  for (std::string_view rest = all; !rest.empty();) {
    const auto piece = take_until(rest, name_separator);
    const std::string plain = latex_to_text(piece);
    if (is_institution(piece)) {
      creators.push_back(single_name(creator_type, plain));
      continue;
    }
    // Braces may have hidden a separator from take_until: "Doe {and Roe}" is one piece but two
    // names once it is plain.
    for (const auto one_name : split(plain, name_separator)) {
      if (one_name.empty() || one_name == "others") continue;
      creators.push_back(creator_from_name(creator_type, one_name));
    }
  }
  return creators;
}

void put_string_field(Json& data, const std::string& name, std::optional<std::string_view> text) {
  if (text && !text->empty()) data[name] = *text;
}

}  // namespace orvu
