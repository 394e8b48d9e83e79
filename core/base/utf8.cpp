#include "base/utf8.h"

#include <fmt/format.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace orvu {
namespace {

/// Negative for an invalid sequence, of which the longest sound start is consumed.
UChar32 decode(std::string_view text, size_t& index) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  UChar32 code_point = 0;
  U8_NEXT(bytes, index, text.size(), code_point);
  return code_point;
}

}  // namespace

std::string Utf8Fault::message() const {
  return incomplete
             ? fmt::format("incomplete utf-8 byte sequence from index {}", index)
             : fmt::format("invalid utf-8 sequence of {} bytes from index {}", length, index);
}

std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes) {
  for (size_t index = 0; index < bytes.size();) {
    const size_t start = index;
    if (decode(bytes, index) >= 0) continue;
    return Utf8Fault{start, index - start, index == bytes.size() && U8_IS_LEAD(bytes[start])};
  }
  return std::nullopt;
}

bool is_valid_utf8(std::string_view bytes) {
  return !find_utf8_fault(bytes);
}

std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (const auto fault = find_utf8_fault(bytes)) {
    text += bytes.substr(0, fault->index);
    append_utf8(text, replacement_character);
    bytes.remove_prefix(fault->index + fault->length);
  }
  text += bytes;
  return text;
}

std::string_view without_byte_order_mark(std::string_view text) {
  return text.starts_with(byte_order_mark) ? text.substr(byte_order_mark.size()) : text;
}

char32_t next_code_point(std::string_view text, size_t& index) {
  const UChar32 code_point = decode(text, index);
  return code_point < 0 ? replacement_character : static_cast<char32_t>(code_point);
}

void append_utf8(std::string& text, char32_t code_point) {
  if (code_point > 0x10FFFF || U_IS_SURROGATE(code_point)) code_point = replacement_character;
  char bytes[U8_MAX_LENGTH];
  size_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, code_point);
  text.append(bytes, length);
}

size_t count_code_points(std::string_view text) {
  size_t count = 0;
  for (size_t index = 0; index < text.size(); ++count) decode(text, index);
  return count;
}

std::string_view first_code_points(std::string_view text, size_t count) {
  size_t index = 0;
  for (; index < text.size() && count > 0; --count) decode(text, index);
  return text.substr(0, index);
}

}  // namespace orvu
