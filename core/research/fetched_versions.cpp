/*
 * Keeps earlier versions of a card's fetched page and exchanges them with the current one. The
 * files that may belong to a version follow from the card's file name and id, and both sides are
 * filtered by that list, so no other file is moved. Keeping and exchanging run under the space's
 * lock. An exchange goes through a swap folder; one found at the start means that an earlier
 * exchange didn't finish.
 */
#include "research/fetched_versions.h"

#include "platform/folders.h"
#include "research/card_names.h"
#include "research/kept_folders.h"

namespace orvu {
namespace {

constexpr std::string_view versions_archive = "research-replaced";
constexpr size_t id_limit = 63;
constexpr size_t token_limit = 79;

/// The files of which a version may consist.
std::vector<std::string> possible_files(const std::string& name, const std::string& id) {
  // Both checks come before any path is built, because the name and the id become parts of paths:
  // the id "../a" throws here.
  require_card_file_name(name);
  if (!is_plain_name(id, id_limit)) throw Error("{} isn't a card id.", id);
  std::vector<std::string> files = {saved_page_name(name)};
  for (const char* extension : {"png", "jpg", "gif", "webp", "svg"}) {
    files.push_back(preview_reference(id, extension));
  }
  return files;
}

/// Those of `possible` that lie in `folder`.
std::vector<std::string> stored_files(const Path& folder,
                                      const std::vector<std::string>& possible) {
  auto files = list_files_recursive(folder);
  std::erase_if(files, [&](const auto& file) { return !std::ranges::count(possible, file); });
  return files;
}

/// Takes back an exchange that a crash cut short, which left current files in `swap`.
void undo_unfinished_swap(const ResearchSpace& space, const Path& version, const Path& swap,
                          const std::vector<std::string>& possible) {
  for (const std::string& file : stored_files(swap, possible)) {
    const Path place = space.research_path(file);
    // A file in `swap` has left its place. If that place is taken and `version` lacks the file,
    // the one standing there came out of `version`. It has to go back first, as the next move
    // would replace it.
    const bool came_from_version = entry_exists(place) && !entry_exists(version / file);
    if (came_from_version) move_file(place, version / file);
    move_file(swap / file, place);
  }
  remove_dir_all_retrying(swap);
}

}  // namespace

std::string preview_reference(std::string_view id, std::string_view extension) {
  return fmt::format("{}{}-preview.{}", attachment_prefix, id, extension);
}

std::vector<std::string> list_card_files(const ResearchSpace& space, const std::string& name,
                                         const std::string& id) {
  auto files = possible_files(name, id);
  std::erase_if(files, [&](const std::string& file) { return !space.has_file(file); });
  return files;
}

std::string keep_earlier_version(const ResearchSpace& space, const std::string& name,
                                 const std::string& id) {
  const auto lock = space.lock();
  // The folder is made even when there is nothing to move, so an empty version has a token as
  // well.
  std::string token = move_aside(space, versions_archive, id, list_card_files(space, name, id));
  prune_kept_versions(space, versions_archive);
  return token;
}

std::optional<std::string> swap_fetched_version(const ResearchSpace& space, const std::string& name,
                                                const std::string& id, const std::string& token) {
  // Tokens begin with the id they were made for, so for the card a_1 the token "b-1" is refused.
  // The check for a plain name keeps path parts such as "/.." out.
  if (!is_plain_name(token, token_limit) || !token.starts_with(id + "-")) {
    throw Error("That earlier version can't be brought back.");
  }
  const auto lock = space.lock();
  const Path archive = versions_archive;
  const Path version = space.meta_path(archive / token);
  const Path swap = space.meta_path(archive / (token + std::string(swap_folder_suffix)));
  // Has to precede the check and the lists below: it can bring back a version folder that was
  // already removed, and it changes what lies in both places.
  if (is_folder(swap)) undo_unfinished_swap(space, version, swap, possible_files(name, id));
  if (!is_folder(version)) throw Error("The earlier version isn't there anymore.");

  // Both lists are taken before the first move; later the stored files would count as current
  // ones.
  const auto current = list_card_files(space, name, id);
  const auto stored = stored_files(version, possible_files(name, id));
  fill_kept_folder(swap, [&](FileMoves& moves) {
    // The current files leave first, or a stored page of the same name would replace the current
    // one.
    for (const std::string& file : current) moves.move(space.research_path(file), swap / file);
    for (const std::string& file : stored) moves.move(version / file, space.research_path(file));
    // The old folder makes room so that `swap` can take over its name, and the same token then
    // leads back. Should the rename fail, the files still return, since `move_file` makes missing
    // folders.
    remove_dir_all_retrying(version);
    rename_retrying(swap, version);
  });

  const std::string page = saved_page_name(name);
  return space.has_file(page) ? std::optional(page) : std::nullopt;
}

}  // namespace orvu
