#include "research/zotero/mapping/indexed_layout.h"

#include <algorithm>

#include "research/card_names.h"

namespace orvu::zotero {

IndexedLayout::IndexedLayout(Layout layout) : layout_(std::move(layout)) {
  for (const Layout::Group& group : layout_.groups) {
    for (const std::string& card_id : group.cards) group_by_card_.try_emplace(card_id, group.id);
  }
}

std::optional<std::string> IndexedLayout::group_of(const std::string& card_id) const {
  const auto found = group_by_card_.find(card_id);
  if (found == group_by_card_.end()) return std::nullopt;
  return found->second;
}

bool IndexedLayout::has_group(const std::string& group_id) const {
  return std::ranges::find(layout_.groups, group_id, &Layout::Group::id) != layout_.groups.end();
}

void IndexedLayout::place(const std::string& card_id, Layout::Position position) {
  layout_.cards.insert_or_assign(card_id, std::move(position));
}

std::string IndexedLayout::add_named_group(std::string name) {
  layout_.groups.push_back({.id = make_card_id(), .name = std::move(name), .named = true});
  return layout_.groups.back().id;
}

bool IndexedLayout::move_to_group(const std::string& card_id,
                                  const std::optional<std::string>& group_id) {
  const bool was_grouped = group_by_card_.erase(card_id) > 0;
  bool changed = false;
  for (Layout::Group& group : layout_.groups) {
    if (group.id != group_id) {
      if (was_grouped && std::erase(group.cards, card_id) > 0) changed = true;
      continue;
    }
    group_by_card_.try_emplace(card_id, group.id);
    if (was_grouped && std::ranges::count(group.cards, card_id) > 0) continue;
    group.cards.push_back(card_id);
    changed = true;
  }
  const auto is_empty = [](const Layout::Group& group) { return group.cards.empty(); };
  return std::erase_if(layout_.groups, is_empty) > 0 || changed;
}

void IndexedLayout::remove_card(const std::string& card_id) {
  group_by_card_.erase(card_id);
  remove_card_from_layout(layout_, card_id);
}

}  // namespace orvu::zotero
