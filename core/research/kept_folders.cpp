/*
 * Moves files of the research store into folders named by a token, and prunes the oldest of these
 * folders. `fill_kept_folder` makes a batch of moves work as one, and `move_aside` builds on it to
 * fill a new folder. Pruning is separate and keeps its errors to itself.
 */
#include "research/kept_folders.h"

#include <algorithm>

#include "platform/folders.h"

namespace orvu {
namespace {

constexpr size_t kept_count = 30;
constexpr std::chrono::hours grace_period(1);

std::string new_token(const Path& archive, std::string_view label) {
  // Counts up from the present millisecond until a name is free: if a_1-1000 exists, a_1-1001 is
  // tried. The name isn't reserved until the caller makes the folder.
  for (uint64_t stamp = unix_milliseconds();; ++stamp) {
    std::string token = fmt::format("{}-{}", label, stamp);
    if (!entry_exists(archive / token)) return token;
  }
}

std::vector<std::pair<SystemTime, Path>> oldest_first(const Path& archive) {
  std::vector<std::pair<SystemTime, Path>> entries;
  for (const FolderEntry& entry : try_list_folder(archive)) {
    const Path path = archive / entry.name;
    if (const auto info = entry_info(path)) entries.emplace_back(info->modified, path);
  }
  std::ranges::sort(entries);
  return entries;
}

bool may_be_pruned(const Path& path, SystemTime modified) {
  // After a crash a swap folder may hold a card's current files, so it is spared at any age.
  return modified <= std::chrono::system_clock::now() - grace_period && !is_link(path) &&
         is_folder(path) && !path.native().ends_with(swap_folder_suffix);
}

}  // namespace

void fill_kept_folder(const Path& folder, const std::function<void(FileMoves&)>& fill) {
  create_folders(folder);
  try {
    // Lives inside the `try` block so that its destructor has moved the files back before the
    // handler looks whether the folder is empty.
    FileMoves moves;
    fill(moves);
    moves.commit();
  } catch (const Error&) {
    // A file that couldn't go back keeps its folder.
    attempt([&] {
      if (list_files_recursive(folder).empty()) remove_dir_all_retrying(folder);
    });
    throw;
  }
}

std::string move_aside(const ResearchSpace& space, std::string_view archive, std::string_view label,
                       const std::vector<std::string>& files, const std::function<void()>& finish) {
  const Path archive_folder = space.meta_path(archive);
  std::string token = new_token(archive_folder, label);
  const Path folder = archive_folder / token;
  fill_kept_folder(folder, [&](FileMoves& moves) {
    for (const std::string& file : files) moves.move(space.research_path(file), folder / file);
    // Runs before the commit, so that an error thrown here also brings the files back.
    if (finish) finish();
  });
  return token;
}

void prune_kept_versions(const ResearchSpace& space, std::string_view archive) {
  Path folder;
  // Even a link that stays inside the project would have us delete the user's own folders.
  if (!attempt([&] { folder = space.meta_path(archive); }) || is_link(folder)) return;
  auto entries = oldest_first(folder);
  // The list starts with the oldest, so shrinking it takes the newest 30 off its end: of 35
  // entries the 5 oldest remain. With 12 entries, `min` makes the new size 0 instead of letting it
  // wrap around.
  entries.resize(entries.size() - std::min(entries.size(), kept_count));
  for (const auto& [modified, path] : entries) {
    if (may_be_pruned(path, modified))
      attempt([&version = path] { remove_dir_all_retrying(version); });
  }
}

}  // namespace orvu
