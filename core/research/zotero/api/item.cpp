/*
 * Turns one JSON object from the web API into an item or a collection, or into nothing when a
 * member it can't do without is absent or of the wrong kind.
 */
#include "research/zotero/api/item.h"

#include "research/zotero/json_values.h"

namespace orvu::zotero {

std::optional<Item> parse_item(const Json& value) {
  const auto key = json_string(json_member(value, "key"));
  const auto version = json_unsigned(json_member(value, "version"));
  if (!key || !version) return std::nullopt;
  return Item{*key, json_member(value, "data"), *version};
}

std::optional<Collection> parse_collection(const Json& value) {
  const Json& data = data_of(value);
  const auto key = json_string(outer_or_data_member(value, "key"));
  const auto version = json_unsigned(outer_or_data_member(value, "version"));
  const auto name = json_string(json_member(data, "name"));
  if (!key || !version || !name) return std::nullopt;
  // Zotero sends `false` as the parent of a top collection; that is no string, so it becomes
  // nothing.
  return Collection{*key, *name, json_string(json_member(data, "parentCollection")), *version};
}

}  // namespace orvu::zotero
