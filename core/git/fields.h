#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/text.h"

namespace orvu::git {

/// The `Count` fields of one record of Git's output; the last keeps any further separators.
/// Nothing when there are fewer.
template <size_t Count>
std::optional<std::array<std::string_view, Count>> split_fields(std::string_view record,
                                                                std::string_view separator) {
  std::array<std::string_view, Count> fields;
  for (size_t index = 0; index + 1 < Count; ++index) {
    const auto halves = split_once(record, separator);
    if (!halves) return std::nullopt;
    std::tie(fields[index], record) = *halves;
  }
  fields.back() = record;
  return fields;
}

/// Separates the records of Git's "-z" output, and fields that may hold any text.
inline constexpr std::string_view nul{"\0", 1};

}  // namespace orvu::git
