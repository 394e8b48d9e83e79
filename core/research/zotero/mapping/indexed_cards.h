#pragma once

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "research/card.h"

namespace orvu::zotero {

/// The cards of a board in their order, with the indexes that keep mapping all of them linear.
class IndexedCards {
 public:
  explicit IndexedCards(std::vector<CardEntry> entries = {});

  const std::vector<CardEntry>& entries() const { return entries_; }
  const CardEntry& operator[](size_t index) const { return entries_[index]; }

  /// Of two cards with one id, the first.
  std::optional<size_t> index_of(const std::string& id) const;
  const Card* find(const std::string& id) const;
  /// The ids of the cards whose connections hold `id`.
  const std::multiset<std::string>& connected_to(const std::string& id) const;

  /// Appends `entry` and answers its index.
  size_t add(CardEntry entry);
  void replace(size_t index, CardEntry entry);
  /// The cards after it move up.
  void remove(size_t index);

 private:
  void index_ids();
  void add_connections(const Card& card);
  void remove_connections(const Card& card);

  std::vector<CardEntry> entries_;
  std::unordered_map<std::string, size_t> index_by_id_;
  std::unordered_map<std::string, std::multiset<std::string>> connected_to_;
};

}  // namespace orvu::zotero
