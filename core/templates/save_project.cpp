/*
 * Saves a project folder as a template by listing its files, removing build output and copying the
 * rest into a staged template. The checks for emptiness and size come before staging, so a refused
 * project leaves the store untouched. The main file is read only to record its document class.
 */
#include "templates/save_project.h"

#include <numeric>

#include "base/text.h"
#include "platform/folders.h"
#include "project/main_file.h"
#include "templates/template_files.h"
#include "templates/tex_source.h"

namespace orvu {
namespace {

/// A ".git" file points a worktree or submodule at another repository, where the projects made
/// from the template would then commit.
bool is_left_out(const Path& relative, const std::vector<std::string>& tex_stems) {
  return relative.filename() == ".git" || is_build_artifact(relative, tex_stems);
}

// Gives nothing if there is no main file or it can't be read as text, but a failure to list the
// project is still thrown.
std::optional<std::string> main_file_class(const Path& project) {
  const auto listed = accessing(project, [&] { return list_project_files(project); });
  const auto main = find_main_file(project, listed);
  if (!main) return std::nullopt;
  try {
    return document_class(read_text_limited(project / *main));
  } catch (const Error&) {
    return std::nullopt;  // An unreadable main file only costs the template its class name.
  }
}

}  // namespace

TemplateInfo save_project_template(const Path& store, const Path& project, std::string_view name,
                                   std::string_view description) {
  const Path folder = accessing(project, [&] { return canonical_path(project); });
  if (!is_folder(folder)) throw TemplateError::message(fmt::format("{} isn't a folder.", folder));

  const std::string folder_name = file_name_text(folder);
  const auto no_files = [&] {
    return TemplateError::message(
        fmt::format("{} has no files to save as a template.", folder_name));
  };
  std::vector<FolderFile> files = collect_folder_files(folder, skip_project_folder);
  if (files.empty()) throw no_files();
  // The stems come from the full list before anything is erased: "main.tex" in it marks a
  // top-level "main.pdf" as output.
  const auto stems = top_level_tex_stems(files);
  std::erase_if(files, [&](const FolderFile& file) { return is_left_out(file.path, stems); });
  // Checked again, since a folder with only "main.aux" passes the first check and is emptied by
  // the filter.
  if (files.empty()) throw no_files();

  // The start value sets the type of the sum, so `uint64_t{0}` keeps the addition in 64 bits. A
  // total of exactly the limit passes.
  const uint64_t total =
      std::accumulate(files.begin(), files.end(), uint64_t{0},
                      [](uint64_t sum, const auto& file) { return sum + file.size; });
  if (total > max_template_bytes) {
    throw TemplateError::message(fmt::format(
        "{} is larger than 200 MB, so it can't be saved as a template. Remove large files such as "
        "datasets or videos and try again.",
        folder_name));
  }

  TemplateInfo info;
  const std::string_view trimmed = trim(name);
  info.name = trimmed.empty() ? folder_name : std::string(trimmed);
  info.description = trim(description);
  info.kind = TemplateKind::Project;
  info.class_name = main_file_class(folder);
  // Copying inside the callback means that a failed copy also discards the draft.
  return stage_template(store, std::move(info), [&](const Path& target) {
    for (const FolderFile& file : files) copy_file_into(folder / file.path, target / file.path);
  });
}

}  // namespace orvu
