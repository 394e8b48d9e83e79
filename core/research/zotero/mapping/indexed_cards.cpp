/*
 * Holds a board's cards in order and keeps two lookups in step with them: from an id to a
 * position, and from a target's id to the ids of the cards connected to it. Changes go through
 * add, replace and remove, which adjust the connections of the cards concerned and rebuild the
 * positions when an id changes or cards shift.
 */
#include "research/zotero/mapping/indexed_cards.h"

namespace orvu::zotero {

IndexedCards::IndexedCards(std::vector<CardEntry> entries) : entries_(std::move(entries)) {
  index_ids();
  for (const CardEntry& entry : entries_) add_connections(entry.card);
}

std::optional<size_t> IndexedCards::index_of(const std::string& id) const {
  const auto found = index_by_id_.find(id);
  if (found == index_by_id_.end()) return std::nullopt;
  return found->second;
}

const Card* IndexedCards::find(const std::string& id) const {
  const auto index = index_of(id);
  return index ? &entries_[*index].card : nullptr;
}

const std::multiset<std::string>& IndexedCards::connected_to(const std::string& id) const {
  // Static, because the answer is a reference that has to outlive the call.
  static const std::multiset<std::string> nobody;
  const auto found = connected_to_.find(id);
  return found == connected_to_.end() ? nobody : found->second;
}

size_t IndexedCards::add(CardEntry entry) {
  const size_t index = entries_.size();
  index_by_id_.try_emplace(entry.card.id, index);
  add_connections(entry.card);
  entries_.push_back(std::move(entry));
  return index;
}

void IndexedCards::replace(size_t index, CardEntry entry) {
  const CardEntry old = std::exchange(entries_[index], std::move(entry));
  remove_connections(old.card);
  add_connections(entries_[index].card);
  // Positions stay right while the id does, so the linear rebuild is spared for an unchanged id.
  if (old.card.id != entries_[index].card.id) index_ids();
}

void IndexedCards::remove(size_t index) {
  // Has to precede the erase, which destroys the connections read here.
  remove_connections(entries_[index].card);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  index_ids();
}

void IndexedCards::index_ids() {
  index_by_id_.clear();
  for (size_t index = 0; index < entries_.size(); ++index) {
    index_by_id_.try_emplace(entries_[index].card.id, index);
  }
}

void IndexedCards::add_connections(const Card& card) {
  for (const std::string& target : card.connections) connected_to_[target].insert(card.id);
}

void IndexedCards::remove_connections(const Card& card) {
  for (const std::string& target : card.connections) {
    auto& sources = connected_to_[target];
    // Takes out one occurrence. Erasing by value would also drop the entries of a second card with
    // the same id, or of a target listed twice.
    sources.erase(sources.find(card.id));
  }
}

}  // namespace orvu::zotero
