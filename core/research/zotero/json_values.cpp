/*
 * Reads JSON whose shape isn't certain: the readers test a value's kind before they touch it, and
 * answer nothing or an empty list when it doesn't fit.
 */
#include "research/zotero/json_values.h"

#include "base/record.h"

namespace orvu::zotero {

std::optional<uint64_t> json_unsigned(const Json& value) {
  // A number such as -1 or 1.5 isn't held as unsigned, so it counts as absent.
  if (!value.is_number_unsigned()) return std::nullopt;
  return value.get<uint64_t>();
}

std::optional<std::string> json_string(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return json_text(value);
}

std::span<const Json> json_elements(const Json& value) {
  if (!value.is_array()) return {};
  // The span points into `value`, which must outlive it.
  return value.get_ref<const Json::array_t&>();
}

std::vector<std::string> json_string_list(const Json& value) {
  std::vector<std::string> texts;
  for (const Json& element : json_elements(value)) {
    if (element.is_string()) texts.push_back(json_text(element));
  }
  return texts;
}

const Json& data_of(const Json& object) {
  return object.contains("data") ? json_member(object, "data") : object;
}

const Json& outer_or_data_member(const Json& object, std::string_view name) {
  return json_member(object.contains(name) ? object : data_of(object), name);
}

Json with_sorted_members(Json value) {
  if (!value.is_structured()) return value;
  for (Json& part : value) part = with_sorted_members(std::move(part));
  // The map puts the members in ascending order; their own values were sorted in the loop above.
  return value.is_object() ? encode_json(decode_json<std::map<std::string, Json>>(value)) : value;
}

}  // namespace orvu::zotero
