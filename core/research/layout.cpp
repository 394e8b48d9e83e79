/*
 * Converts a layout to and from JSON and carries along the keys it doesn't know, so that reading
 * and writing a file again keeps them. Each decoder reads its own keys through an `OpenRecord`,
 * which notes them, and then takes what remains as `extra`; each encoder writes its own keys and
 * adds that remainder. A separate function at the end takes a card out of a layout.
 */
#include "research/layout.h"

#include <set>

namespace orvu {
namespace {

/// Reads the listed fields of an object one by one; what then remains is its `Extra`.
class OpenRecord {
 public:
  OpenRecord(const Json& json, std::string_view name) : json_(json) {
    if (!json.is_object()) throw wrong_json_type(json, fmt::format("struct {}", name));
  }

  /// Leaves `value` as it is when the key is absent.
  template <class Value>
  void read(const char* key, Value& value) {
    listed_.insert(key);
    // The const `operator[]` needs a key that exists, so the check has to come first.
    if (json_.contains(key)) value = decode_json<Value>(json_[key]);
  }

  void require(const char* key, auto& value) {
    // A position with only x, for example, fails with "missing field `y`".
    if (!json_.contains(key)) throw JsonError("missing field `{}`", key);
    read(key, value);
  }

  Layout::Extra rest() const {
    // Must run after the last `read`: a key not yet listed would land in `extra` as well as in its
    // field.
    Layout::Extra extra;
    for (const auto& [key, value] : json_.items()) {
      // The unordered type sorts the keys at every depth, so that equal values compare equal.
      if (!listed_.contains(key)) extra.emplace(key, Json(nlohmann::json(value)));
    }
    return extra;
  }

 private:
  // Only a reference, so the JSON has to outlive the record. The same goes for the keys behind the
  // views in `listed_`; the callers here pass literals.
  const Json& json_;
  std::set<std::string_view> listed_;
};

Json with_extra(Json object, const Layout::Extra& extra) {
  // `emplace` leaves a key that is already there alone, so a field of the type wins over an extra
  // one of the same name.
  for (const auto& [key, value] : extra) object.emplace(key, Json(value));
  return object;
}

}  // namespace

template <>
struct JsonCodec<Layout::Position> {
  static Json encode(const Layout::Position& position) {
    // A braced list of pairs that each begin with a string becomes a JSON object, not an array.
    return with_extra({{"x", position.x}, {"y", position.y}}, position.extra);
  }

  static Layout::Position decode(const Json& json) {
    OpenRecord record(json, "Position");
    Layout::Position position;
    record.require("x", position.x);
    record.require("y", position.y);
    position.extra = record.rest();
    return position;
  }
};

template <>
struct JsonCodec<Layout::Group> {
  // The optional sides of a group, each with its key. Encoding and decoding both go through this
  // table, so a side added here is both written and read.
  static constexpr std::array frame = {
      std::pair("x", &Layout::Group::x), std::pair("y", &Layout::Group::y),
      std::pair("width", &Layout::Group::width), std::pair("height", &Layout::Group::height)};

  static Json encode(const Layout::Group& group) {
    Json object = {{"id", group.id},
                   {"name", group.name},
                   {"cards", group.cards},
                   {"named", group.named},
                   {"arranged", group.arranged}};
    for (const auto& [key, field] : frame) {
      // A side that isn't set gets no key, and when read back it stays unset.
      if (group.*field) object[key] = *(group.*field);
    }
    return with_extra(std::move(object), group.extra);
  }

  static Layout::Group decode(const Json& json) {
    OpenRecord record(json, "Group");
    Layout::Group group;
    // The only key a group can't do without; the others keep the defaults of `Group` when absent.
    record.require("id", group.id);
    record.read("name", group.name);
    record.read("cards", group.cards);
    record.read("named", group.named);
    record.read("arranged", group.arranged);
    for (const auto& [key, field] : frame) record.read(key, group.*field);
    group.extra = record.rest();
    return group;
  }
};

template <>
struct JsonCodec<Layout::View> {
  static Json encode(const Layout::View& view) {
    return with_extra({{"mode", view.mode}, {"x", view.x}, {"y", view.y}, {"zoom", view.zoom}},
                      view.extra);
  }

  static Layout::View decode(const Json& json) {
    OpenRecord record(json, "View");
    Layout::View view;
    // A view has no required key, so an empty object gives a default view.
    record.read("mode", view.mode);
    record.read("x", view.x);
    record.read("y", view.y);
    record.read("zoom", view.zoom);
    view.extra = record.rest();
    return view;
  }
};

// Stands after the codecs of the parts, because C++ wants a specialisation declared before the
// first use that would instantiate it.
Json JsonCodec<Layout>::encode(const Layout& layout) {
  return with_extra({{"version", layout.version},
                     {"cards", encode_json(layout.cards)},
                     {"groups", encode_json(layout.groups)},
                     {"view", encode_json(layout.view)}},
                    layout.extra);
}

Layout JsonCodec<Layout>::decode(const Json& json) {
  OpenRecord record(json, "Layout");
  Layout layout;
  // All four keys may be absent, but a position or group that is present still has to have its own
  // required ones.
  record.read("version", layout.version);
  record.read("cards", layout.cards);
  record.read("groups", layout.groups);
  record.read("view", layout.view);
  layout.extra = record.rest();
  return layout;
}

void remove_card_from_layout(Layout& layout, const std::string& id) {
  layout.cards.erase(id);
  for (Layout::Group& group : layout.groups) std::erase(group.cards, id);
  // Runs after the card has left the groups. With the groups [a] and [a, b], removing a drops the
  // first and leaves [b]. A group that was empty before goes too.
  std::erase_if(layout.groups, [](const Layout::Group& group) { return group.cards.empty(); });
}

}  // namespace orvu
