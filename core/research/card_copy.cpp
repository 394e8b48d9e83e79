/*
 * Copies one card between spaces: reads it, looks through the target's board for a card that
 * already stands for it, and otherwise writes a new card file, with the attachments copied before
 * it and the saved page after. When the target is the library, the original is then saved with the
 * id of its library card. The target's lock is released before the source's is taken, so two
 * copies in opposite directions don't block each other here.
 */
#include "research/card_copy.h"

#include <algorithm>

#include "research/attachments.h"
#include "research/board.h"
#include "research/card_files.h"
#include "research/card_names.h"
#include "research/store_failure.h"

namespace orvu {
namespace {

// An unset `library` equals no id. A card `p1` whose `library` is `b7` matches the card `b7`
// whichever of them comes first.
bool are_counterparts(const Card& a, const Card& b) {
  return a.id == b.id || a.library == b.id || b.library == a.id;
}

void keep_connections_within(const Board& board, Card& card) {
  std::erase_if(card.connections, [&](const std::string& id) {
    return std::ranges::none_of(board.cards, [&](const auto& held) { return held.card.id == id; });
  });
  // Needs the list as thinned above: with connections `b1` and `c2` and a board that holds `b1`,
  // `c2` goes there and its note goes here.
  std::erase_if(card.connection_notes, [&](const auto& note) {
    return std::ranges::count(card.connections, note.first) == 0;
  });
}

/// One card's way from a space to another.
struct Transfer {
  const ResearchSpace& source;
  const ResearchSpace& target;
  const std::string& origin;
  const WriteNotice& notice;

  CopyResult run(const std::string& name) const {
    CopyResult result = find_or_copy(read_card_file(source, name));
    if (target.is_library()) result.source = link_original(name, result.card.card.id);
    return result;
  }

  CopyResult find_or_copy(const CardEntry& original) const {
    // Held from the search to the write, so that two copies at once can't both miss the card and
    // create it twice. `create_card_file` takes it again, so the lock must allow that within a
    // thread.
    const auto lock = target.lock();
    const Board board = load_board(target);
    for (const CardEntry& held : board.cards) {
      if (are_counterparts(original.card, held.card)) return {held, original, true};
    }
    Card card = card_for_target(original.card);
    keep_connections_within(board, card);
    // Comes before the card is written, since it puts the new references into it and
    // `create_card_file` looks up the attachment's size.
    copy_attachments(card);
    CardEntry copy = create_card_file(target, std::move(card), notice);
    copy_saved_page(original, copy);
    return {std::move(copy), original, false};
  }

  /// Citations and Zotero items belong to the space in which they were made.
  Card card_for_target(Card card) const {
    card.cited = card.zotero = card.zotero_note = std::nullopt;
    card.library = target.is_library() ? std::nullopt : std::optional(card.id);
    card.from = target.is_library() ? trim_optional(origin) : std::nullopt;
    return card;
  }

  void copy_attachments(Card& card) const {
    const auto copy = [&](const std::string& reference) {
      return copy_research_file(source, target, reference, card.id, card.id);
    };
    if (card.file) card.file = copy(*card.file);
    if (card.image && card.image->starts_with(attachment_prefix)) card.image = copy(*card.image);
  }

  /// A page that can't be read is left behind: the copy can fetch its own.
  void copy_saved_page(const CardEntry& original, CardEntry& copy) const {
    std::string text;
    if (!original.page || !attempt([&] { text = read_saved_page(source, original.path); })) return;
    // The entry was built before the page existed, so its `page` is filled in here. A failed write
    // still throws; just the reading is forgiven.
    copy.page = write_saved_page(target, copy.path, text, notice);
  }

  /// Reads the card anew, since it may have been edited while a large attachment was copied.
  CardEntry link_original(const std::string& name, const std::string& library_id) const {
    const auto lock = source.lock();
    // Called for its exception: a card removed meanwhile is reported as gone.
    existing_card_file(source, name);
    return set_card_library(source, read_card_file(source, name), library_id, notice);
  }
};

}  // namespace

CopyResult copy_card(const ResearchSpace& source, const std::string& name,
                     const ResearchSpace& target, const std::string& origin,
                     const WriteNotice& notice) {
  if (source == target) throw Error("The card is already here.");
  const std::string lead = fmt::format("Couldn't add the card to {}",
                                       target.is_library() ? "the library" : "this project");
  return explaining_failure(lead, [&] {
    return Transfer{source, target, origin, notice}.run(name);
  });
}

}  // namespace orvu
