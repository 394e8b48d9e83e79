/*
 * Walks a project folder depth first for display, and reads one picture or PDF at a time for
 * preview. The walk's levels append to one shared vector, so its size is the running count that
 * the entry limit is checked against. A preview request passes name resolution, then the extension
 * check, then the size check before its bytes are read.
 */
#include "project/tree.h"

#include "base/file_failures.h"
#include "base/text.h"
#include "platform/folders.h"
#include "project/byproducts.h"
#include "project/entry_names.h"
#include "project/listing.h"

namespace orvu {
namespace {

constexpr uint64_t max_preview_size = 64 * 1024 * 1024;

bool leads_to_file(const Path& link) {
  const auto target = file_info(link);
  return target && target->kind != FileKind::Folder;
}

void collect(const Path& folder, const std::string& prefix, int depth,
             std::vector<FileTreeEntry>& entries) {
  for (const auto& [name, kind] : list_folder(folder)) {
    // The outer levels meet this check at their next entry, so a full list ends the whole walk.
    if (entries.size() == max_tree_entries) return;
    if (is_skipped_name(name)) continue;
    const std::string path = prefix + lossy_utf8(name);
    if (kind == FileKind::Folder) {
      // Compares the path from the project root, so "sub/research" is still listed.
      if (path == "research") continue;
      entries.push_back({path, true});
      // A folder at the depth limit is itself listed, but not opened.
      if (depth < max_folder_depth) collect(folder / name, path + "/", depth + 1, entries);
    } else if (!is_tex_byproduct(name) &&
               (kind != FileKind::Link || leads_to_file(folder / name))) {
      entries.push_back({path, false});
    }
  }
}

}  // namespace

std::vector<FileTreeEntry> list_project_tree(const Path& project) {
  std::vector<FileTreeEntry> entries;
  without_file_name([&] { collect(project, "", 0, entries); });
  return entries;
}

std::string read_preview_file(const Path& project, std::string_view path) {
  const Path file = resolve_existing_entry(project, path);
  if (!is_one_of(lower_extension(file),
                 {"png", "jpg", "jpeg", "gif", "svg", "webp", "pdf", "bmp"})) {
    throw Error("{} can't be previewed.", path);
  }
  return naming_file(path, [&] {
    InputFile input(file);
    if (input.size() > max_preview_size) throw Error("{} is too large to preview.", path);
    return input.read(max_preview_size);
  });
}

}  // namespace orvu
