#pragma once

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Nothing here depends on the locale. Views in a result point into the argument.

namespace orvu {

constexpr bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_ascii_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_ascii_alphanumeric(char32_t c) {
  return is_ascii_letter(c) || is_ascii_digit(c);
}

/// Unicode's White_Space property, which is what "white space" means in this file.
bool is_whitespace(char32_t code_point);
/// A letter or number of any script.
bool is_alphanumeric(char32_t code_point);

std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
std::string_view trim(std::string_view text);
bool is_blank(std::string_view text);
/// Whether `text` holds white space or a control character, as no identifier may.
bool has_whitespace_or_control(std::string_view text);

/// `text` without any of the ASCII `characters` at either end.
std::string_view trim_characters(std::string_view text, std::string_view characters);

/// The runs of `text` between white space.
std::vector<std::string_view> split_words(std::string_view text);
/// The words of `text` with one blank between them.
std::string collapse_whitespace(std::string_view text);

/// The pieces between separators, empty ones included; at least one.
std::vector<std::string_view> split(std::string_view text, std::string_view separator);
/// The text before and after the first `separator`.
std::optional<std::pair<std::string_view, std::string_view>> split_once(std::string_view text,
                                                                        std::string_view separator);
/// The lines without their "\n" or "\r\n". A final line break starts no further line.
std::vector<std::string_view> split_lines(std::string_view text);

template <class Texts>
std::string join(const Texts& texts, std::string_view separator) {
  std::string joined;
  bool first = true;
  for (const auto& text : texts) {
    if (!std::exchange(first, false)) joined += separator;
    joined += text;
  }
  return joined;
}

bool contains(std::string_view text, std::string_view part);
bool is_one_of(std::string_view text, std::initializer_list<std::string_view> choices);
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

/// Removes `prefix` from the front of `text` and tells whether it was there.
bool consume_prefix(std::string_view& text, std::string_view prefix);
/// Removes `suffix` from the end of `text` and tells whether it was there.
bool consume_suffix(std::string_view& text, std::string_view suffix);

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
/// Full Unicode lower case.
std::string unicode_lower(std::string_view text);

/// The number that makes up the whole of `text`, if it fits a `Number`.
template <class Number>
std::optional<Number> parse_number(std::string_view text, auto... base) {
  Number number{};
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, number, base...);
  if (parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
  return number;
}

}  // namespace orvu
