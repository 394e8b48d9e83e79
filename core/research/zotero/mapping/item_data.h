#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace orvu::zotero {

/// The fields of an item in the form in which both sides are compared: no empty values and no
/// bookkeeping; "tags", "relations" and "collections" as sorted lists of texts and keys; nested
/// objects sorted, so that `==` says whether two values mean the same. Fill it with
/// `put_item_field`.
using ItemData = std::map<std::string, Json, std::less<>>;

/// Sets the field, or removes it when `value` is null, a blank text, [] or {}.
void put_item_field(ItemData& data, const std::string& name, Json value);

/// The value of a field; null when it is absent.
const Json& item_field(const ItemData& data, std::string_view name);
/// The trimmed text of a field; nothing when it is blank or no text.
std::optional<std::string> item_text_field(const ItemData& data, std::string_view name);

/// The members of the JSON object `data` that are compared as they stand: all but empty ones,
/// bookkeeping, and the three lists.
ItemData plain_item_fields(const Json& data);

/// The texts trimmed and sorted, without empty and repeated ones.
Json string_set_array(const std::vector<std::string>& texts);

}  // namespace orvu::zotero
