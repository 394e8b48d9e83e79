#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"

namespace orvu {

/// Where a board's cards lie, and how it is looked at. Ids need not name existing cards.
struct Layout {
  /// The keys that a record doesn't list, in which the interface keeps data of its own.
  using Extra = std::map<std::string, Json>;

  /// The top-left corner of a card.
  struct Position {
    double x = 0;
    double y = 0;
    Extra extra = {};

    bool operator==(const Position&) const = default;
  };

  struct Group {
    std::string id;
    std::string name = {};
    std::vector<std::string> cards = {};
    /// The name comes from the user.
    bool named = false;
    /// The user has moved the group, laid out its cards or changed its members.
    bool arranged = false;
    std::optional<double> x = {};
    std::optional<double> y = {};
    std::optional<double> width = {};
    std::optional<double> height = {};
    Extra extra = {};

    bool operator==(const Group&) const = default;
  };

  struct View {
    std::string mode = "canvas";
    double x = 0;
    double y = 0;
    double zoom = 1;
    Extra extra = {};

    bool operator==(const View&) const = default;
  };

  uint32_t version = 1;
  /// By card id. A card without an entry has no place yet.
  std::map<std::string, Position> cards;
  std::vector<Group> groups;
  View view;
  Extra extra;

  bool operator==(const Layout&) const = default;
};

template <>
struct JsonCodec<Layout> {
  static Json encode(const Layout& layout);
  static Layout decode(const Json& json);
};

/// Takes the card's place and memberships away, and every group that has no cards afterwards.
void remove_card_from_layout(Layout& layout, const std::string& id);

}  // namespace orvu
