#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "research/layout.h"

namespace orvu::zotero {

/// A board's layout that knows the groups of each card without searching, so that moving every
/// card of a board costs time in proportion to the cards.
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
  void index();
  Layout::Group* find_group(const std::string& group_id);

  Layout layout_;
  /// The groups that hold each card, in layout order.
  std::unordered_map<std::string, std::vector<std::string>> groups_by_card_;
  std::unordered_map<std::string, size_t> group_index_;
  /// Whether a group may be empty, which the next move removes.
  bool has_empty_groups_ = false;
};

}  // namespace orvu::zotero
