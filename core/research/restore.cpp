/*
 * Brings a removed card back by moving the files in its token's folder to their old places in the
 * research folder. The token is checked before it becomes part of a path, and the lock is held
 * from the listing to the reading of the restored card.
 */
#include "research/restore.h"

#include "base/text.h"
#include "platform/folders.h"
#include "research/card_files.h"
#include "research/card_names.h"
#include "research/file_moves.h"
#include "research/removal.h"

namespace orvu {
namespace {

bool is_removal_token(std::string_view token) {
  constexpr size_t limit = 79;
  return is_plain_name(token, limit) && !contains(token, "_");
}

void move_back(const ResearchSpace& space, const Path& folder,
               const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    // All names are checked before the first move, so a taken one is reported by its name while
    // nothing has changed.
    if (entry_exists(space.research_dir() / file)) {
      throw Error("{} already exists.", space.display_path(file));
    }
  }
  FileMoves moves;
  for (const std::string& file : files) moves.move(folder / file, space.research_path(file));
  moves.commit();
}

}  // namespace

CardEntry restore_card(const ResearchSpace& space, const std::string& token) {
  if (!is_removal_token(token)) throw Error("That card can't be restored.");
  const auto lock = space.lock();
  const Path folder = space.meta_path(Path(removed_cards_archive) / token);

  std::vector<std::string> files;
  // A folder that is missing or can't be listed leaves `files` empty, which ends in the error
  // below.
  attempt([&] { files = list_files_recursive(folder); });
  const auto card_file = std::ranges::find_if(files, [](const std::string& file) {
    return is_card_file_name(file) && is_valid_utf8(file);
  });
  if (card_file == files.end()) throw Error("The removed card isn't there anymore.");

  move_back(space, folder, files);
  // Only empty folders are left, which pruning takes some day if this fails.
  attempt([&] { remove_dir_all_retrying(folder); });
  return read_card_file(space, *card_file);
}

}  // namespace orvu
