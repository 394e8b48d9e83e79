/*
 * Holds the file work shared by the ways of making and using templates: walking folders, reading
 * text within a limit, spotting build output, copying and staging. A walk yields paths relative to
 * its root, which the filters test and the copies join to a source and a target. Staging fills a
 * draft folder inside the store and renames it at the end, so a template appears under its id only
 * when complete.
 */
#include "templates/template_files.h"

#include <algorithm>

#include "base/text.h"
#include "base/time.h"
#include "platform/folders.h"
#include "templates/template_store.h"

namespace orvu {
namespace {

constexpr size_t max_text_bytes = 5 * 1024 * 1024;

// Written in lower case because `is_build_artifact` lowers the name before it compares.
constexpr std::string_view build_output_endings[] = {
    ".aux",           ".log", ".fls", ".fdb_latexmk", ".synctex.gz", ".synctex",
    ".synctex(busy)", ".bbl", ".blg", ".out",         ".toc"};

void collect(const Path& root, const Path& below, int depth, const FolderSkip& skip,
             std::vector<FolderFile>& files) {
  const Path folder = root / below;
  const auto entries = accessing(folder, [&] { return list_folder(folder); });
  for (const FolderEntry& entry : entries) {
    if (files.size() > max_walked_files) {
      throw TemplateError::message(
          fmt::format("{} holds more than 10000 files. Pick a smaller folder.", root));
    }
    const Path relative = below / entry.name;
    if (entry.kind == FileKind::Folder) {
      // The root's own entries have depth 0. Folders beyond the depth limit are left out without
      // an error, just like skipped ones.
      if (depth < max_walked_depth && !skip(lossy_utf8(entry.name))) {
        collect(root, relative, depth + 1, skip, files);
      }
    } else if (entry.kind == FileKind::File) {
      // A file that vanished since the listing is no longer part of the walk.
      if (const auto info = entry_info(root / relative); info && info->kind == FileKind::File) {
        files.push_back({relative, info->size});
      }
    }
  }
}

}  // namespace

bool skip_project_folder(std::string_view name) {
  return is_one_of(name, {".git", ".orvu", "__MACOSX"}) || name.starts_with("_minted");
}

bool skip_kit_folder(std::string_view name) {
  return name.starts_with('.') || name == "__MACOSX";
}

// Used for folders inside the store, whose contents were already chosen when the template was
// made.
bool skip_no_folder(std::string_view) {
  return false;
}

std::vector<FolderFile> collect_folder_files(const Path& root, const FolderSkip& skip) {
  std::vector<FolderFile> files;
  collect(root, {}, 0, skip, files);
  return files;
}

std::string read_text_limited(const Path& path) {
  // Asking for one byte more than the limit shows that a file is too large without reading all of
  // it. Exactly 5 MB still passes.
  const std::string bytes =
      accessing(path, [&] { return InputFile(path).read(max_text_bytes + 1); });
  if (bytes.size() > max_text_bytes) {
    throw TemplateError::message(
        fmt::format("{} is larger than 5 MB. Pick a smaller file.", file_name_text(path)));
  }
  return lossy_utf8(bytes);
}

std::string file_name_text(const Path& path) {
  return lossy_utf8(path.filename().native());
}

std::string file_stem_text(const Path& path) {
  const std::string name = file_name_text(path);
  const size_t dot = name.rfind('.');
  // Only the last ending goes, so "a.b.tex" gives "a.b", and a name such as ".latexmkrc" stays
  // whole.
  return dot == name.npos || dot == 0 ? name : name.substr(0, dot);
}

std::vector<std::string> top_level_tex_stems(const std::vector<FolderFile>& files) {
  std::vector<std::string> stems;
  for (const FolderFile& file : files) {
    // A relative path has one element per name: "main.tex" has one and is at the top,
    // "chapters/one.tex" has two.
    const bool at_top = std::distance(file.path.begin(), file.path.end()) == 1;
    if (at_top && lower_extension(file.path) == "tex") stems.push_back(file_stem_text(file.path));
  }
  return stems;
}

bool is_build_artifact(const Path& relative, const std::vector<std::string>& tex_stems) {
  const std::string name = ascii_lower(file_name_text(relative));
  if (name == ".ds_store") return true;
  if (std::ranges::any_of(build_output_endings, [&](auto end) { return name.ends_with(end); })) {
    return true;
  }
  const bool at_top = std::distance(relative.begin(), relative.end()) == 1;
  // A PDF may be a figure, so it counts as output only beside a .tex file of the same stem. The
  // stems are compared with case, so "Main.pdf" isn't matched by "main.tex".
  return at_top && lower_extension(relative) == "pdf" &&
         std::ranges::find(tex_stems, file_stem_text(relative)) != tex_stems.end();
}

void copy_file_into(const Path& source, const Path& target) {
  accessing(target.parent_path(), [&] { create_folders(target.parent_path()); });
  accessing(source, [&] {
    // The old target goes first, so a file of the same name is replaced.
    remove_file(target);
    copy_to_new_file(source, target);
  });
}

TemplateInfo stage_template(const Path& store, TemplateInfo info,
                            const std::function<void(const Path& files)>& fill) {
  accessing(store, [&] { create_folders(store); });
  const std::string id = new_template_id(store, info.name);
  // The draft lies in the store itself, so the final step is a rename within one folder and not a
  // copy.
  const Path staging = store / (".draft-" + id);
  const Path files = staging / template_files_name;
  try {
    accessing(files, [&] { create_folders(files); });
    fill(files);
    info.files.clear();
    // The list is read back from disk after `fill`, so it records what was really written,
    // whatever the caller had put in `info.files`.
    for (const FolderFile& file : collect_folder_files(files, skip_no_folder)) {
      info.files.push_back(path_to_slash_string(file.path));
    }
    info.id = id;
    info.created_at = utc_timestamp_now();
    write_template_info(staging, info);
    // This comes last, after the files and the record. It doesn't replace an existing entry, so a
    // taken id ends in an error.
    accessing(store / id, [&] { rename_without_replacing(staging, store / id); });
  } catch (...) {
    // Only the draft is removed, then the original failure goes on to the caller.
    attempt([&] { remove_dir_all_retrying(staging); });
    throw;
  }
  return info;
}

}  // namespace orvu
