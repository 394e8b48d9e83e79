/*
 * Reads what a call carries outside its JSON arguments, namely raw bytes and headers, and packs a
 * message into a failure answer.
 */
#include "commands/call.h"

#include <algorithm>

#include "base/encoding.h"
#include "base/json.h"
#include "base/text.h"

namespace orvu {

std::string_view Call::bytes(const std::string& refusal) const {
  if (!is_raw) throw Error(refusal);
  return body;
}

// The first match wins if a header is repeated.
std::optional<std::string_view> Call::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equals_ignoring_ascii_case(key, name)) return value;
  }
  return std::nullopt;
}

std::string read_request_header(const Call& call, std::string_view name,
                                const std::optional<std::string>& malformed) {
  const auto value = call.header(name);
  if (!value) throw Error("missing {}", name);
  // Checked before decoding, so other characters must come percent-encoded: é travels as `%C3%A9`.
  const auto is_printable = [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); };
  if (!std::ranges::all_of(*value, is_printable)) throw Error("failed to convert header to a str");
  const auto text = percent_decode(*value);
  if (!text) throw Error(malformed.value_or("invalid digit found in string"));
  // Decoding can yield arbitrary bytes, so the text needs its own UTF-8 check. `malformed`
  // replaces this message and the one above, but not those for a missing or unprintable header.
  if (const auto fault = find_utf8_fault(*text)) throw Error(malformed.value_or(fault->message()));
  return *text;
}

std::optional<std::string> read_optional_header(const Call& call, std::string_view name) {
  std::optional<std::string> text;
  // `text` is only set once the read has succeeded, so a refused header leaves it empty.
  attempt([&] { text = read_request_header(call, name); });
  return text;
}

Answer failure_answer(std::string_view message) {
  return {Answer::Kind::Failure, dump_json(message)};
}

}  // namespace orvu
