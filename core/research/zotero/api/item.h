#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"

namespace orvu::zotero {

struct Item {
  std::string key;
  /// The item's fields as Zotero sent them; null when it sent none.
  Json data;
  uint64_t version = 0;
};

struct Collection {
  std::string key;
  std::string name;
  /// Nothing for a collection at the top.
  std::optional<std::string> parent_collection;
  uint64_t version = 0;
};

/// Nothing when the key or the version is missing.
std::optional<Item> parse_item(const Json& value);
/// Reads the full form and the bare "data" alike.
std::optional<Collection> parse_collection(const Json& value);

}  // namespace orvu::zotero
