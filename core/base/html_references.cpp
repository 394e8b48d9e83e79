/*
 * Recognises an HTML character reference at the start of a text and decodes the references
 * throughout a longer one. Named references are looked up in a sorted table, numeric ones are
 * parsed and mapped to a character. Each result carries the length of its source, by which the
 * decoding loop moves on. What is no reference stays as a literal "&".
 */
#include "base/html_references.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "base/charset.h"
#include "base/text.h"
#include "base/utf8.h"

namespace orvu {
namespace {

struct Entity {
  std::string_view name;
  std::string_view text;
};

// Must stay sorted by name in byte order, because find_entity() does a binary search. Names that
// end in a semicolon include it.
constexpr Entity entities[] = {
#include "base/html_entities.inc"
};

constexpr std::size_t longest_name_without_semicolon = 6;

std::optional<CharacterReference> find_entity(std::string_view name) {
  const auto* entity = std::ranges::lower_bound(entities, name, {}, &Entity::name);
  if (entity == std::end(entities) || entity->name != name) return std::nullopt;
  return CharacterReference{name.size() + 1, std::string(entity->text)};
}

// Tries the name with the character after its letters first, so "&copy;" is looked up as "copy;".
// Failing that, it tries ever shorter prefixes without a semicolon: "&notit;" gives "notit",
// "noti" and then "not", which takes 4 bytes with the "&".
std::optional<CharacterReference> read_named(std::string_view html) {
  const std::string_view rest = html.substr(1);
  const std::size_t letters = std::ranges::find_if_not(rest, is_ascii_alphanumeric) - rest.begin();
  if (auto whole = find_entity(rest.substr(0, letters + 1))) return whole;
  for (auto length = std::min(letters, longest_name_without_semicolon); length > 1; --length) {
    if (auto prefix = find_entity(rest.substr(0, length))) return prefix;
  }
  return std::nullopt;
}

std::string text_of_number(std::uint32_t number) {
  // Pages that write the numbers of the C1 controls mean what Windows has there.
  if (number >= 0x80 && number <= 0x9F) {
    return decode_charset(std::string(1, static_cast<char>(number)), Charset::Windows1252);
  }
  // Zero, surrogates and numbers above 0x10FFFF are no characters and become the replacement
  // character.
  const bool is_character =
      number > 0 && number <= 0x10FFFF && (number < 0xD800 || number > 0xDFFF);
  std::string text;
  append_utf8(text, is_character ? number : replacement_character);
  return text;
}

std::optional<CharacterReference> read_numeric(std::string_view html) {
  const bool is_hex = html.starts_with("&#x") || html.starts_with("&#X");
  const std::string_view digits = html.substr(is_hex ? 3 : 2);
  std::uint32_t number = 0;  // Stays 0, and so no character, when the digits overflow.
  auto end = std::from_chars(digits.begin(), digits.end(), number, is_hex ? 16 : 10).ptr;
  if (end == digits.begin()) return std::nullopt;
  // The semicolon is optional: "&#65;" takes 5 bytes and "&#65" takes 4, both for "A".
  if (end != digits.end() && *end == ';') ++end;
  return CharacterReference{static_cast<std::size_t>(end - html.begin()), text_of_number(number)};
}

bool looks_like_query_parameter(std::string_view html, std::size_t length) {
  // The last test also guards the reads of html[length] below. For "&copy=1" the length is 5 and
  // html[5] is "=", so the text stays as written.
  if (html[1] == '#' || html[length - 1] == ';' || length == html.size()) return false;
  return html[length] == '=' || is_ascii_alphanumeric(html[length]);
}

}  // namespace

std::optional<CharacterReference> read_character_reference(std::string_view html) {
  if (!html.starts_with('&')) return std::nullopt;
  return html.starts_with("&#") ? read_numeric(html) : read_named(html);
}

std::string decode_character_references(std::string_view html, ReferenceContext context) {
  std::string text;
  for (auto at = html.find('&'); at != html.npos; at = html.find('&')) {
    text += html.substr(0, at);
    html.remove_prefix(at);
    const auto reference = read_character_reference(html);
    const bool is_literal = !reference || (context == ReferenceContext::Attribute &&
                                           looks_like_query_parameter(html, reference->length));
    text += is_literal ? "&" : reference->text;
    // Decoded text is not scanned again, so "&amp;lt;" becomes "&lt;" and no more.
    html.remove_prefix(is_literal ? 1 : reference->length);
  }
  text += html;
  return text;
}

}  // namespace orvu
