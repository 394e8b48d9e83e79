/*
 * Builds and reads the comparison form of an item, a sorted map from field names to values. Values
 * enter through put_item_field, which drops empty ones and sorts nested members, so that a missing
 * field and an empty one compare as equal. plain_item_fields leaves the tags, relations and
 * collections to its caller, which turns them into lists with string_set_array.
 */
#include "research/zotero/mapping/item_data.h"

#include <set>

#include "base/text.h"
#include "research/card_names.h"
#include "research/zotero/json_values.h"

namespace orvu::zotero {
namespace {

bool is_bookkeeping_field(std::string_view name) {
  return is_one_of(name, {"key", "version", "parentItem", "dateAdded", "dateModified", "deleted",
                          "md5", "mtime", "filename", "contentType", "charset", "path"});
}

bool is_empty_value(const Json& value) {
  return value.is_string() ? is_blank(json_text(value)) : value.empty();
}

}  // namespace

void put_item_field(ItemData& data, const std::string& name, Json value) {
  if (is_empty_value(value)) {
    data.erase(name);
  } else {
    data.insert_or_assign(name, with_sorted_members(std::move(value)));
  }
}

const Json& item_field(const ItemData& data, std::string_view name) {
  // Static, so that the reference returned for a missing field stays valid.
  static const Json absent;
  const auto found = data.find(name);
  return found == data.end() ? absent : found->second;
}

std::optional<std::string> item_text_field(const ItemData& data, std::string_view name) {
  return trim_optional(json_string(item_field(data, name)));
}

ItemData plain_item_fields(const Json& data) {
  ItemData fields;
  if (!data.is_object()) return fields;
  for (const auto& [name, value] : data.items()) {
    if (is_bookkeeping_field(name) || is_one_of(name, {"tags", "relations", "collections"}))
      continue;
    put_item_field(fields, name, value);
  }
  return fields;
}

Json string_set_array(const std::vector<std::string>& texts) {
  std::set<std::string> sorted;
  for (const std::string& text : texts) {
    // Trimming comes before the set removes repeats, so " history" and "history" become one entry.
    // If nothing is left, the empty array makes put_item_field remove the field.
    if (!is_blank(text)) sorted.emplace(trim(text));
  }
  return sorted;
}

}  // namespace orvu::zotero
