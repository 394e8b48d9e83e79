/*
 * Writes and reads single YAML values. Quoting leaves text plain unless a reader could take it for
 * syntax, another type or nothing; it then uses a JSON string, which unquoting parses as JSON.
 * Unquoting also accepts single quotes.
 */
#include "research/yaml_scalar.h"

#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"

namespace orvu {
namespace {

constexpr std::string_view indicators = "-?:,[]{}#&*!|>'\"%@`";

void skip_sign(std::string_view& text) {
  if (!consume_prefix(text, "+")) consume_prefix(text, "-");
}

size_t skip_digits(std::string_view& text) {
  const size_t count = std::ranges::find_if_not(text, is_ascii_digit) - text.begin();
  text.remove_prefix(count);
  return count;
}

// Expects lower case. "-1.5e+3" passes: two digits around the point, one in the exponent, nothing
// left. "1.2.3" leaves ".3" and "." has no digit, so both fail.
bool reads_as_number(std::string_view lowered) {
  skip_sign(lowered);
  if (is_one_of(lowered, {"inf", "infinity", "nan"})) return true;
  size_t digits = skip_digits(lowered);
  if (consume_prefix(lowered, ".")) digits += skip_digits(lowered);
  if (digits == 0) return false;
  if (consume_prefix(lowered, "e")) {
    skip_sign(lowered);
    if (skip_digits(lowered) == 0) return false;
  }
  return lowered.empty();
}

bool reads_as_other_type(std::string_view value) {
  const std::string lowered = ascii_lower(value);
  return is_one_of(lowered, {"~", "no", "on", "yes", "off", "true", "null", "false"}) ||
         reads_as_number(lowered) || value.starts_with("0x");
}

bool has_control_character(std::string_view text) {
  for (size_t index = 0; index < text.size();) {
    const char32_t c = next_code_point(text, index);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

bool reads_as_syntax(std::string_view value) {
  // "a:b" stays plain, while "a: b" and "a:" would read as a mapping.
  return contains(indicators, value.substr(0, 1)) || contains(value, ": ") ||
         contains(value, " #") || value.ends_with(':');
}

}  // namespace

std::string quote_yaml_scalar(std::string_view value) {
  // Outer spaces need quotes because `unquote_yaml_scalar` trims plain text.
  const bool needs_quotes = value.empty() || trim(value) != value || reads_as_syntax(value) ||
                            reads_as_other_type(value) || has_control_character(value);
  return needs_quotes ? dump_json(value) : std::string(value);
}

std::string unquote_yaml_scalar(std::string_view text) {
  text = trim(text);
  // The size check keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() >= 2 && text.starts_with('\'') && text.ends_with('\'')) {
    return replace_all(text.substr(1, text.size() - 2), "''", "'");
  }
  if (!text.starts_with('"')) return std::string(text);
  try {
    return json_text(parse_json(text));
  } catch (const JsonError&) {
    return std::string(trim_characters(text, "\""));
  }
}

}  // namespace orvu
