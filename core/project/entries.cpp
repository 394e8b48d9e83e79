/*
 * Each operation turns the given text into a path within the project, checks it, and only then
 * touches the disk. The early look for a taken name serves the usual case. For new files and for
 * moves, the last step refuses a taken name itself, and `unless_taken` turns that into the same
 * "already exists" failure, so an entry that appears in between isn't overwritten.
 */
#include "project/entries.h"

#include "base/file_failures.h"
#include "base/text.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "project/entry_names.h"

namespace orvu {
namespace {

Error already_exists(const std::string& shown) {
  return Error("{} already exists.", shown);
}

Error vanished(const std::string& shown) {
  return Error("{} doesn't exist anymore.", shown);
}

Path resolve_free_entry(const Path& project, std::string_view path) {
  Path entry = resolve_new_entry(project, path);
  validate_file_name(entry);
  if (entry_exists(entry)) throw already_exists(relative_display_path(project, entry));
  return entry;
}

// A failure here gives only its reason, such as "Not a directory (os error 20)", without a path.
void create_folders_above(const Path& entry) {
  without_file_name([&] { create_folders(entry.parent_path()); });
}

/// Whether the folder holds an entry of exactly this name, not merely one that the file system
/// takes for it.
bool is_listed(const Path& entry) {
  const std::string name = entry.filename().native();
  return std::ranges::any_of(try_list_folder(entry.parent_path()),
                             [&](const FolderEntry& listed) { return listed.name == name; });
}

/// Whether both paths name one entry, as they do on a file system that ignores case. Two names of
/// one file are two entries: the system's rename would leave both in place.
bool differ_only_in_case(const Path& a, const Path& b) {
  // For "Intro.tex" and "intro.tex" on a file system that ignores case, both lookups reach one
  // file and the folder lists only the first name, so this is true. A hard link "INTRO.tex" shares
  // the identity too, but is listed itself, so it counts as taken.
  if (unicode_lower(a.native()) != unicode_lower(b.native())) return false;
  const auto first = entry_info(a);
  const auto second = entry_info(b);
  return first && second && first->identity == second->identity && !is_listed(b);
}

}  // namespace

std::string create_project_file(const Path& project, std::string_view path) {
  const Path file = resolve_free_entry(project, path);
  const std::string shown = relative_display_path(project, file);
  create_folders_above(file);
  if (!naming_file(shown, [&] { return unless_taken([&] { create_file(file, ""); }); })) {
    throw already_exists(shown);
  }
  return shown;
}

std::string create_project_folder(const Path& project, std::string_view path) {
  const Path folder = resolve_free_entry(project, path);
  const std::string shown = relative_display_path(project, folder);
  naming_file(shown, [&] { create_folders(folder); });
  return shown;
}

std::string rename_project_entry(const Path& project, std::string_view from, std::string_view to) {
  const Path source = resolve_existing_entry(project, from);
  const Path target = resolve_new_entry(project, to);
  const std::string old_name = relative_display_path(project, source);
  const std::string new_name = relative_display_path(project, target);
  validate_file_name(target);
  // Comes before the comparison below, so that renaming a missing entry to its own name still
  // fails.
  if (!entry_exists(source)) throw vanished(old_name);
  if (source == target) return new_name;
  // Must precede the check for a taken target: where case is ignored, the new name already seems
  // to exist, as it leads to the source.
  if (differ_only_in_case(source, target)) {
    naming_file(old_name, [&] { rename_retrying(source, target); });
    return new_name;
  }

  if (entry_exists(target)) throw already_exists(new_name);
  // Checked before any folder is made; otherwise moving "part" to "part/x/y" would first create
  // "x" within the folder to be moved.
  if (is_inside(target, source)) throw Error("A folder can't be moved into itself.");
  create_folders_above(target);
  const auto move = [&] { rename_without_replacing(source, target); };
  if (!naming_file(old_name, [&] { return unless_taken(move); })) throw already_exists(new_name);
  return new_name;
}

void trash_project_paths(const Path& project, std::string_view path, NamedBy named_by) {
  // A user's path may be trimmed and can't name hidden entries; a program's is taken literally, so
  // ".latexmkrc" is accepted only from a program.
  const Path entry = named_by == NamedBy::User ? resolve_existing_entry(project, path)
                                               : resolve_exact_entry(project, path);
  const std::string shown = relative_display_path(project, entry);
  if (!entry_exists(entry)) throw vanished(shown);
  try {
    move_to_trash(entry);
  } catch (const Error& error) {
    throw Error("Couldn't move {} to the Trash: {}", shown, error.what());
  }
}

void reveal_project_entry(const Path& project, std::string_view path) {
  const Path entry = resolve_existing_entry(project, path);
  if (!file_info(entry)) throw Error("path doesn't exist");
  reveal_in_file_manager(entry);
}

}  // namespace orvu
