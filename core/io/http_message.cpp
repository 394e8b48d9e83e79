/*
 * Answers questions about a received head by looking up its headers and picking their values
 * apart.
 */
#include "io/http_message.h"

#include <algorithm>

#include "base/text.h"

namespace orvu {

std::optional<std::string_view> HttpHead::header(std::string_view name) const {
  // Only the name asked for is lowered here; the stored names must already be in lower case.
  const auto found = std::ranges::find(headers, ascii_lower(name), &HttpHeader::name);
  if (found == headers.end()) return std::nullopt;
  return found->value;
}

std::string HttpHead::media_type() const {
  const auto content_type = header("Content-Type").value_or("");
  return ascii_lower(trim(content_type.substr(0, content_type.find(';'))));
}

std::optional<std::string> HttpHead::charset() const {
  constexpr std::string_view key = "charset=";
  const std::string content_type = ascii_lower(header("Content-Type").value_or(""));
  for (const auto part : split(content_type, ";")) {
    const auto parameter = trim(part);
    // Quotes are dropped wherever they stand: `charset="latin1"` gives `latin1`.
    if (parameter.starts_with(key)) return replace_all(parameter.substr(key.size()), "\"", "");
  }
  return std::nullopt;
}

std::optional<std::uint64_t> HttpHead::announced_length() const {
  // The claimed length counts compressed bytes, which says nothing about the decoded size.
  if (header("Content-Encoding").value_or("identity") != "identity") return std::nullopt;
  return parse_number<std::uint64_t>(header("Content-Length").value_or(""));
}

}  // namespace orvu
