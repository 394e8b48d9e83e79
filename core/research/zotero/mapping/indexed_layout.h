#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "research/layout.h"

namespace orvu::zotero {

/// A board's layout that knows the group of each card without searching.
class IndexedLayout {
 public:
  explicit IndexedLayout(Layout layout = {});

  const Layout& get() const { return layout_; }
  const Layout* operator->() const { return &layout_; }

  /// The id of the first group that holds the card.
  std::optional<std::string> group_of(const std::string& card_id) const;
  bool has_group(const std::string& group_id) const;

  void place(const std::string& card_id, Layout::Position position);
  /// Appends a group without cards that the user counts as having named, and answers its id.
  std::string add_named_group(std::string name);
  /// Leaves the card in the group `group_id` alone, or in none, and drops every group that is
  /// empty then. Tells whether anything changed.
  bool move_to_group(const std::string& card_id, const std::optional<std::string>& group_id);
  /// As `remove_card_from_layout`.
  void remove_card(const std::string& card_id);

 private:
  Layout layout_;
  std::unordered_map<std::string, std::string> group_by_card_;
};

}  // namespace orvu::zotero
