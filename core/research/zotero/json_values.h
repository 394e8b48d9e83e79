#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json.h"

// Lenient readers of what Zotero sends: a value of the wrong kind counts as absent.

namespace orvu::zotero {

std::optional<uint64_t> json_unsigned(const Json& value);
std::optional<std::string> json_string(const Json& value);
/// The elements of an array; none for any other value.
std::span<const Json> json_elements(const Json& value);
/// The strings of an array, in order.
std::vector<std::string> json_string_list(const Json& value);

/// The "data" of one of Zotero's objects, or the object itself when it came bare.
const Json& data_of(const Json& object);
/// The object's own member `name`; only when it has none, that of its data.
const Json& outer_or_data_member(const Json& object, std::string_view name);

/// `value` with the members of every object in ascending order, so that `==` and its text don't
/// depend on the order in which they arrived.
Json with_sorted_members(Json value);

}  // namespace orvu::zotero
