/*
 * Turns a layout into JSON text whose line breaks and key order depend only on its content. The
 * layout is first encoded as a JSON value; the top level is then put together by hand, with one
 * line for each card and group, and what lies below is written compactly by functions that call
 * each other recursively. Numbers held as floating point go through one formatter, so equal values
 * give equal text.
 */
#include <cmath>

#include "base/text.h"
#include "research/layout_text.h"

namespace orvu {
namespace {

constexpr std::array<std::string_view, 11> key_order = {
    "id", "name", "mode", "x", "y", "zoom", "width", "height", "cards", "named", "arranged"};

/// Up to here a double holds every integer.
constexpr double exact_integer_limit = 9e15;

// A key that isn't listed gets 11, the size of the list, and so sorts behind the listed ones.
size_t rank_layout_key(std::string_view key) {
  return std::ranges::find(key_order, key) - key_order.begin();
}

std::string format_number(double value) {
  // JSON can't write these, and a null would make the whole file unreadable.
  if (!std::isfinite(value)) return "0";
  // This branch also turns -0.0 into "0". The limit keeps the cast within the range of `int64_t`.
  if (value == std::trunc(value) && std::abs(value) < exact_integer_limit) {
    return std::to_string(static_cast<int64_t>(value));
  }
  // For a value such as 1e308 the product overflows to infinity, so it is left unrounded.
  if (std::isfinite(value * 100)) value = std::round(value * 100) / 100;
  // 1.5e16 comes out of fmt as "1.5e+16" and loses its plus; a bare "3" gets ".0" below.
  const std::string shortest = replace_all(fmt::format("{}", value), "+", "");
  return shortest.find_first_of(".e") == shortest.npos ? shortest + ".0" : shortest;
}

std::string write_compact_json(const Json& value);

std::string write_member(std::string_view key, const Json& value) {
  return dump_json(key) + ": " + write_compact_json(value);
}

std::vector<std::string> write_members(const Json& object) {
  // Sorts by rank and then by name. The views and pointers borrow from `object`, which outlives
  // the map.
  std::map<std::pair<size_t, std::string_view>, const Json*> ranked;
  for (const auto& [key, value] : object.get_ref<const Json::object_t&>()) {
    ranked[{rank_layout_key(key), key}] = &value;
  }
  std::vector<std::string> members;
  for (const auto& [place, value] : ranked) members.push_back(write_member(place.second, *value));
  return members;
}

std::vector<std::string> write_items(const Json& array) {
  std::vector<std::string> items;
  for (const Json& item : array) items.push_back(write_compact_json(item));
  return items;
}

std::string write_compact_json(const Json& value) {
  if (value.is_object()) return "{" + join(write_members(value), ", ") + "}";
  if (value.is_array()) return "[" + join(write_items(value), ", ") + "]";
  // Integers skip the conversion to double, which would change one like 18446744073709551615.
  return value.is_number_float() ? format_number(value.get<double>()) : dump_json(value);
}

std::string one_a_line(const std::vector<std::string>& items) {
  return items.empty() ? "" : "\n    " + join(items, ",\n    ") + "\n  ";
}

}  // namespace

std::string format_layout_text(const Layout& layout) {
  const Json json = encode_json(layout);
  std::vector<std::string> places;
  for (const auto& [id, place] : json["cards"].items()) places.push_back(write_member(id, place));

  std::vector<std::string> members = {
      write_member("version", json["version"]),
      "\"cards\": {" + one_a_line(places) + "}",
      "\"groups\": [" + one_a_line(write_items(json["groups"])) + "]",
  };
  for (const auto& [key, value] : layout.extra) members.push_back(write_member(key, value));
  members.push_back(write_member("view", json["view"]));
  return "{\n  " + join(members, ",\n  ") + "\n}\n";
}

}  // namespace orvu
