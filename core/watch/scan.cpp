/*
 * Walks a project folder depth first into one map of paths and file facts. scan_contents lists a
 * folder and hands the names it keeps to scan_entry, which records one entry and goes back for a
 * folder's contents. The map's size and the depth passed down bound this recursion, even where a
 * link leads back to a parent.
 */
#include "watch/scan.h"

#include <algorithm>

#include "platform/folders.h"
#include "project/byproducts.h"
#include "project/listing.h"
#include "project/tree.h"

namespace orvu {
namespace {

void scan_entry(const Path& root, const std::string& key, int depth, ProjectScan& entries);

void scan_contents(const Path& root, const std::string& prefix, int depth, ProjectScan& entries) {
  for (const FolderEntry& entry : try_list_folder(root / prefix)) {
    if (entries.size() == max_tree_entries) return;
    if (!is_unwatched_name(entry.name)) scan_entry(root, prefix + entry.name, depth, entries);
  }
}

void scan_entry(const Path& root, const std::string& key, int depth, ProjectScan& entries) {
  const auto info = file_info(root / key);
  if (!info) return;
  if (info->kind == FileKind::Folder) {
    entries[key] = {.folder = true};
    if (depth < max_folder_depth) scan_contents(root, key + "/", depth + 1, entries);
  } else if (!is_tex_byproduct(name_in_key(key))) {
    entries[key] = {.size = info->size, .modified = info->modified};
  }
}

}  // namespace

bool is_unwatched_name(std::string_view name) {
  return is_skipped_name(name) || name.ends_with('~');
}

ProjectScan snapshot_project_tree(const Path& root, const std::string& key) {
  ProjectScan entries;
  // The slashes give the depth at which a full scan would reach the key: "a/b/c.tex" starts at 2,
  // so partial and full scans stop at the same level.
  const int depth = std::ranges::count(key, '/');
  if (key.empty()) {
    scan_contents(root, "", 0, entries);
  } else if (depth <= max_folder_depth) {
    scan_entry(root, key, depth, entries);
  }
  return entries;
}

std::string_view name_in_key(std::string_view key) {
  const size_t slash = key.rfind('/');
  return slash == key.npos ? key : key.substr(slash + 1);
}

}  // namespace orvu
