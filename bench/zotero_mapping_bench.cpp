// Mapping a synchronised board to Zotero items and back, which must stay linear in its cards.

#include "research/zotero/mapping/card_to_item.h"
#include "research/zotero/mapping/item_to_card.h"
#include "runner/figure.h"

namespace orvu::bench {
namespace {

using namespace orvu::zotero;

std::string card_id(int number) {
  return fmt::format("k2{:06}", number);
}

/// Every card is connected to the next three, has an item, and half of them lie in groups.
SyncedBoard connected_board(int card_count) {
  std::vector<CardEntry> entries;
  Layout layout;
  for (int group = 0; group < card_count / 100; ++group) {
    layout.groups.push_back({.id = fmt::format("g{}", group)});
  }
  for (int number = 0; number < card_count; ++number) {
    Card card{.id = card_id(number),
              .kind = number % 2 ? CardKind::Link : CardKind::Quote,
              .title = "Attention: a survey of what we know",
              .url = "https://example.org/papers/" + card_id(number),
              .topics = {"optics", "methods"},
              .quote = "A line worth keeping.\n\nAnd another.",
              .note = "Some **bold** words and a [link](https://example.org/)."};
    for (int next = 1; next <= 3; ++next)
      card.connections.push_back(card_id((number + next) % card_count));
    if (number % 2 == 0) layout.groups[number % layout.groups.size()].cards.push_back(card.id);
    entries.push_back({.path = card.id + ".md", .card = std::move(card)});
  }
  SyncedBoard board{.link = {.collection = "ROOT0000"},
                    .cards = IndexedCards(std::move(entries)),
                    .layout = IndexedLayout(std::move(layout))};
  for (int number = 0; number < card_count; ++number) {
    board.bind_item_key(card_id(number), fmt::format("K{:07}", number));
    if (number % 200 == 0)
      board.link.groups[fmt::format("g{}", number / 200)] = "SUB" + card_id(number);
  }
  return board;
}

/// Every card to its item, and every item back into a copy of its card.
double mapping_time(int card_count) {
  SyncedBoard board = connected_board(card_count);
  const std::vector<std::string> changed = {"title", "url", "note", "tags", "relations"};
  return median_time(
      [&] {
        for (const CardEntry& entry : board.cards.entries()) {
          const ItemData item = card_item_fields(board, entry.card);
          Card card = entry.card;
          apply_item_fields(card, item, changed);
          apply_item_relations(board, card, item);
          apply_item_collections(board, card.id, item);
        }
      },
      5);
}

void measure_mapping() {
  const double time = mapping_time(2000);
  report({"mapping 2,000 connected cards to items and back", time, "ms", 200});
  report({"8,000 cards against 2,000", mapping_time(8000) / time, "times", 5, "4 is linear"});
}

}  // namespace
}  // namespace orvu::bench

int main() {
  orvu::bench::measure_mapping();
}
