#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

// The little of YAML that card files use: keys with a text or a list of texts.

namespace orvu {

/// Why a text is no card file.
class CardTextError : public Error {
 public:
  using Error::Error;
};

struct FrontMatterEntry {
  std::string key;
  std::string value;
  /// Present for a list, whose `value` then means nothing.
  std::optional<std::vector<std::string>> items;
};

struct FrontMatter {
  /// In the order of the file, repeated keys included.
  std::vector<FrontMatterEntry> entries;
  /// What follows the closing line; points into the text.
  std::string_view body;
};

/// Skips the lines it can't use. Throws `CardTextError` when either "---" line is missing.
FrontMatter read_front_matter(std::string_view text);

}  // namespace orvu
