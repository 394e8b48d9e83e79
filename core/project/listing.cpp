/*
 * Walks a project's folders depth first and gathers the files whose extension matters, each with
 * its path relative to the project. The levels of the recursion append to one shared vector, and
 * its size is what ends the walk. An entry's name is checked before its kind, so a skipped folder
 * is not entered.
 */
#include "project/listing.h"

#include "base/file_failures.h"
#include "base/text.h"
#include "platform/folders.h"

namespace orvu {
namespace {

constexpr size_t max_listed_files = 5000;

/// A link to a file counts as the file: writers link shared bibliographies and styles. A link to a
/// folder is not entered, which keeps the walk free of loops.
bool leads_to_file(const Path& entry, FileKind kind) {
  if (kind != FileKind::Link) return false;
  const auto target = file_info(entry);
  return target && target->kind == FileKind::File;
}

void collect(const Path& folder, const std::string& prefix, int depth,
             std::vector<ProjectFile>& files) {
  for (const auto& [name, entry_kind] : list_folder(folder)) {
    // Checked for each entry, so once a nested call fills the list, the loops of its callers end
    // too.
    if (files.size() == max_listed_files) return;
    if (is_skipped_name(name)) continue;
    const std::string path = prefix + lossy_utf8(name);
    // The project itself is depth 0, so files below eight nested folders are still listed and a
    // ninth level is not entered.
    if (entry_kind == FileKind::Folder && depth < max_folder_depth) {
      collect(folder / name, path + "/", depth + 1, files);
    } else if (entry_kind == FileKind::File || leads_to_file(folder / name, entry_kind)) {
      if (const auto kind = project_file_kind(name)) files.push_back({path, *kind});
    }
  }
}

}  // namespace

bool is_skipped_name(std::string_view name) {
  return name.starts_with('.') || is_one_of(name, {"target", "node_modules"});
}

std::optional<ProjectFileKind> project_file_kind(const Path& path) {
  using enum ProjectFileKind;
  const std::string extension = lower_extension(path);
  if (is_one_of(extension, {"tex", "ltx"})) return Tex;
  if (extension == "bib") return Bib;
  if (is_one_of(extension, {"sty", "cls", "bst", "bbx", "cbx"})) return Style;
  if (is_one_of(extension, {"png", "jpg", "jpeg", "pdf", "eps", "svg"})) return Image;
  return std::nullopt;
}

std::vector<ProjectFile> list_project_files(const Path& project) {
  std::vector<ProjectFile> files;
  without_file_name([&] { collect(project, "", 0, files); });
  return files;
}

}  // namespace orvu
