/*
 * Opens a project and reads or saves single files in it. Each path from a caller is first joined
 * to the project, or to its build folder, by names alone, so ".." can't climb out while links are
 * followed. Both ways of saving find their target through the same function and then replace the
 * file there. Reading and writing are wrapped so that a failure carries the path as the caller
 * gave it.
 */
#include "project/project.h"

#include "base/text.h"
#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/replace_file.h"
#include "project/left_temporaries.h"
#include "project/main_file.h"
#include "project/paths.h"

namespace orvu {
namespace {

constexpr uint64_t max_figure_size = 32 * 1024 * 1024;

}  // namespace

ProjectInfo open_project(const Path& project) {
  remove_left_temporaries(project);
  ProjectInfo info{.dir = project,
                   .name = lossy_utf8(project.filename().native()),
                   .files = list_project_files(project)};
  info.root = find_main_file(project, info.files);
  return info;
}

std::string read_project_text(const Path& project, std::string_view path) {
  return naming_file(path, [&] { return read_text_file(join_project_path(project, path)); });
}

Path project_save_target(const Path& project, std::string_view path) {
  const Path file = join_project_path(project, path);
  // A path with nothing at it also returns here, which lets a save create a new file.
  if (!is_link(file)) return file;
  // Writers link shared bibliographies and styles: a save that replaced the link would fork them.
  if (auto target = try_canonical_path(file)) return *target;
  // A relative link target counts from the link's own folder; an absolute one replaces that folder
  // in the join.
  throw FileError(path, fmt::format("it is a link to {}, which doesn't exist",
                                    shown_save_target(file.parent_path() / link_target(file))));
}

void write_project_text(const Path& project, std::string_view path, std::string_view contents) {
  const Path target = project_save_target(project, path);
  naming_file(path, [&] { replace_file(target, contents, ".saving"); });
}

void trash_and_write_project_text(const Path& project, std::string_view path,
                                  std::string_view contents) {
  // Found before the move, because afterwards a link would lead to nothing and be refused.
  const Path target = project_save_target(project, path);
  try {
    move_to_trash(target);
  } catch (const Error& error) {
    throw Error("Couldn't move {} to the Trash: {}", path, error.what());
  }
  // Written at the target, since the link now leads to nothing until the text is there.
  naming_file(path, [&] { replace_file(target, contents, ".saving"); });
}

std::string shown_save_target(const Path& target) {
  const Path whole = target.lexically_normal();
  const auto home = home_folder();
  // The home folder itself is shown in full, since it has no part left to put after "~/".
  if (home && is_inside(whole, *home) && whole != *home) {
    return "~/" + lossy_utf8(whole.lexically_relative(*home).native());
  }
  return lossy_utf8(whole.native());
}

std::string read_figure(const Path& project, std::string_view path) {
  const Path figure = join_project_path(project, path);
  // Judged before the disk is touched, so a wrong extension is reported even for a missing file.
  if (!is_one_of(lower_extension(figure), {"png", "jpg", "jpeg", "pdf"})) {
    throw FileError(path, "not a PNG, JPEG or PDF file");
  }
  return naming_file(path, [&] {
    InputFile file(figure);
    // Asked before reading, so an oversized file isn't loaded; a file of exactly 32 MiB passes.
    if (file.size() > max_figure_size) throw FileError(path, "the file is too large to preview");
    return file.read(max_figure_size);
  });
}

std::string read_build_output(const Path& project, std::string_view file) {
  const Path output = join_project_path(project_build_folder(project), file);
  return naming_file(file, [&] { return read_file(output); });
}

std::optional<Path> default_projects_folder() {
  const std::optional<Path> chosen = environment_variable("ORVU_DOCUMENTS_DIR");
  // A folder that is unset or doesn't exist gives way to the next; the home folder is the last
  // resort and isn't checked.
  for (const auto& folder : {chosen, documents_folder()}) {
    if (folder && is_folder(*folder)) return folder;
  }
  return home_folder();
}

}  // namespace orvu
