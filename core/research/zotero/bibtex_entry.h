#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"

// A forgiving reader for the one BibTeX entry that a lookup returns. What it can't read, it skips.

namespace orvu {

struct BibtexEntry {
  /// In lower case, like the names of the fields.
  std::string type;
  /// In the order of the text. A value has lost its delimiters but is still LaTeX.
  std::vector<std::pair<std::string, std::string>> fields;

  /// The value of the first field called `name`.
  std::optional<std::string_view> field(std::string_view name) const;
};

/// None when `text` has no "@" with an opening bracket after it.
std::optional<BibtexEntry> parse_bibtex_entry(std::string_view text);

/// The names in the field `name`, such as "author", as an array of Zotero creators.
Json bibtex_creators(const BibtexEntry& entry, std::string_view name,
                     std::string_view creator_type);

/// Sets the field `name` of a Zotero item's `data`, unless `text` is absent or empty.
void put_string_field(Json& data, const std::string& name, std::optional<std::string_view> text);

}  // namespace orvu
