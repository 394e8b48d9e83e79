/*
 * Wraps a layout with lookups from a card to its groups and from a group's id to its position, so
 * that moving a card needs no search through all groups. The lookups are built once and then
 * patched by add_named_group and move_to_group. They are rebuilt in full when groups are dropped
 * or a card is removed, since both can shift what they point to.
 */
#include "research/zotero/mapping/indexed_layout.h"

#include <algorithm>

#include "research/card_names.h"

namespace orvu::zotero {

IndexedLayout::IndexedLayout(Layout layout) : layout_(std::move(layout)) {
  index();
}

std::optional<std::string> IndexedLayout::group_of(const std::string& card_id) const {
  const auto found = groups_by_card_.find(card_id);
  if (found == groups_by_card_.end() || found->second.empty()) return std::nullopt;
  return found->second.front();
}

bool IndexedLayout::has_group(const std::string& group_id) const {
  return group_index_.contains(group_id);
}

void IndexedLayout::place(const std::string& card_id, Layout::Position position) {
  layout_.cards.insert_or_assign(card_id, std::move(position));
}

std::string IndexedLayout::add_named_group(std::string name) {
  layout_.groups.push_back({.id = make_card_id(), .name = std::move(name), .named = true});
  group_index_.try_emplace(layout_.groups.back().id, layout_.groups.size() - 1);
  // The new group lasts until the next move_to_group, which drops it unless that move fills it.
  has_empty_groups_ = true;
  return layout_.groups.back().id;
}

bool IndexedLayout::move_to_group(const std::string& card_id,
                                  const std::optional<std::string>& group_id) {
  std::vector<std::string> held;
  // The extraction forgets the card's old groups. An entry comes back below if there is a target
  // group.
  if (auto found = groups_by_card_.extract(card_id)) held = std::move(found.mapped());
  bool changed = false;
  for (const std::string& id : held) {
    Layout::Group* group = find_group(id);
    // Skipping the target leaves the card at its present place in it, so a move to where it
    // already is changes nothing.
    if (id == group_id || !group) continue;
    changed = std::erase(group->cards, card_id) > 0 || changed;
    has_empty_groups_ = has_empty_groups_ || group->cards.empty();
  }
  // An id that no group has acts like no id: the card ends up in no group.
  if (Layout::Group* target = group_id ? find_group(*group_id) : nullptr) {
    if (std::ranges::count(target->cards, card_id) == 0) {
      target->cards.push_back(card_id);
      changed = true;
    }
    groups_by_card_[card_id] = {target->id};
  }
  // Takes the flag down before the sweep. If the one empty group has just received this card, the
  // sweep finds nothing, the positions still hold and the rebuild is spared.
  if (!std::exchange(has_empty_groups_, false)) return changed;
  const auto is_empty = [](const Layout::Group& group) { return group.cards.empty(); };
  if (std::erase_if(layout_.groups, is_empty) == 0) return changed;
  index();
  return true;
}

void IndexedLayout::remove_card(const std::string& card_id) {
  remove_card_from_layout(layout_, card_id);
  index();
}

void IndexedLayout::index() {
  groups_by_card_.clear();
  group_index_.clear();
  has_empty_groups_ = false;
  for (size_t index = 0; index < layout_.groups.size(); ++index) {
    const Layout::Group& group = layout_.groups[index];
    group_index_.try_emplace(group.id, index);
    has_empty_groups_ = has_empty_groups_ || group.cards.empty();
    for (const std::string& card_id : group.cards) {
      auto& groups = groups_by_card_[card_id];
      // A card listed twice in one group gets that group once.
      if (std::ranges::count(groups, group.id) == 0) groups.push_back(group.id);
    }
  }
}

Layout::Group* IndexedLayout::find_group(const std::string& group_id) {
  const auto found = group_index_.find(group_id);
  return found == group_index_.end() ? nullptr : &layout_.groups[found->second];
}

}  // namespace orvu::zotero
