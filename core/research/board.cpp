/*
 * Reads a research folder into one `Board` while holding the space's lock. Listing the folder
 * yields the card names and clears leftover temporary files on the way. Cards and then the layout
 * are read through one wrapper that turns a failure into an entry in `problems`, so one bad file
 * doesn't hide the rest.
 */
#include "research/board.h"

#include <unordered_set>

#include "platform/folders.h"
#include "research/card_files.h"
#include "research/card_names.h"
#include "research/layout_file.h"
#include "research/store_writer.h"

namespace orvu {
namespace {

std::vector<std::string> list_card_names(const ResearchSpace& space) {
  std::vector<std::string> names;
  for (const auto& [name, kind] : list_folder(space.research_dir())) {
    if (kind != FileKind::File) continue;
    if (is_card_file_name(name)) {
      names.push_back(lossy_utf8(name));
    } else if (const auto card = saving_temp_target(name); card && is_card_file_name(*card)) {
      // A batch of saves cut short leaves the temporary files of its cards, which nothing reads.
      remove_left_saving_temp(space.research_dir() / *card);
    }
  }
  return names;
}

}  // namespace

Board load_board(const ResearchSpace& space) {
  const auto lock = space.lock();
  Board board;
  board.exists = is_folder(space.research_dir());
  if (!board.exists) return board;

  const auto take = [&](std::string_view name, const auto& read) {
    try {
      read();
    } catch (const Error& error) {
      board.problems.push_back(
          {std::string(name), space.display_path(name), store_failure_text(error)});
    }
  };

  std::unordered_set<std::string> ids;
  for (const std::string& name : list_card_names(space)) {
    take(name, [&] {
      CardEntry entry = read_card_file(space, name);
      const std::string& id = entry.card.id;
      // The throw is caught by `take`, so the later file by name becomes a problem. The set copies
      // the id, which stays valid after the entry is moved.
      if (!ids.insert(id).second) throw Error("another card already uses the id {}", id);
      board.cards.push_back(std::move(entry));
    });
  }
  std::ranges::sort(board.cards, [](const CardEntry& a, const CardEntry& b) {
    return compare_card_entries(a, b) < 0;
  });
  // When reading throws, the assignment doesn't happen and the default layout stays.
  take(layout_file_name, [&] { board.layout = read_layout(space); });
  return board;
}

}  // namespace orvu
