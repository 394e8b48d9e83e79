#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvu {

inline constexpr char32_t replacement_character = 0xFFFD;
inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

/// Where bytes stop being UTF-8.
struct Utf8Fault {
  size_t index;
  size_t length;
  /// The bytes end inside a sequence that was sound so far.
  bool incomplete;

  std::string message() const;
};

std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

/// `bytes` with U+FFFD in place of each invalid sequence.
std::string lossy_utf8(std::string_view bytes);

std::string_view without_byte_order_mark(std::string_view text);

/// Reads the code point at `index`, which must lie inside `text`, and moves `index` past it.
/// An invalid sequence reads as U+FFFD.
char32_t next_code_point(std::string_view text, size_t& index);

void append_utf8(std::string& text, char32_t code_point);

size_t count_code_points(std::string_view text);

/// The first `count` code points of `text`, or all of it.
std::string_view first_code_points(std::string_view text, size_t count);

}  // namespace orvu
