/*
 * Readies the project's build and shadow folders for a TeX run, and afterwards publishes, lists or
 * removes what they hold. stage_sources prepares the build folder, empties the shadow folder and
 * then writes the overlays and the main file into it. Preparing and removing both begin by
 * refusing a link in place of the data, build or shadow folder, because the steps that follow
 * write or delete below them.
 */
#include "compile/build_folders.h"

#include <algorithm>

#include "base/text.h"
#include "platform/folders.h"
#include "platform/walk.h"
#include "project/paths.h"
#include "tex/command_scanner.h"

namespace orvu {
namespace {

void refuse_linked_folders(const Path& project) {
  for (const Path& folder : {project_data_folder(project), project_build_folder(project),
                             project_shadow_folder(project)}) {
    if (is_link(folder)) {
      throw Error("{} is a link, and Orvu won't write through it. Remove it and try again.",
                  folder);
    }
  }
}

void write_shadow_file(const Path& file, std::string_view bytes) {
  create_folders(file.parent_path());
  write_scratch_file(file, bytes);
}

constexpr const char* trusted_name = ".trusted";

/// Whether no later TeX run reads this entry of the build folder.
bool is_final_output(std::string_view path, std::string_view job) {
  if (is_one_of(path, {"formats", "snippets", trusted_name})) return true;
  // What follows the job's name must match as a whole: for the job "main", "main.pdf" is final but
  // "main.pdf.old" isn't.
  if (!consume_prefix(path, job) || !consume_prefix(path, ".")) return false;
  return path.starts_with("preview.") ||
         is_one_of(path, {"fdb_latexmk", "synctex.gz", "pdf", "log", "fls"});
}

uint64_t folder_size(const Path& folder) {
  uint64_t size = 0;
  walk_folder(folder, [&](const Path& path, FileKind kind) {
    // Links and folders add nothing to the size, nor does a file whose details can't be had.
    const auto file = kind == FileKind::File ? entry_info(folder / path) : std::nullopt;
    if (file) size += file->size;
    return true;
  });
  return size;
}

}  // namespace

Path prepare_build_folder(const Path& project) {
  refuse_linked_folders(project);
  const Path build = project_build_folder(project);
  create_folders(build);
  walk_folder(build, [&](const Path& path, FileKind kind) {
    // The link itself goes, not what it leads to. Left in place, a link named like an output would
    // have TeX write to its target.
    if (kind == FileKind::Link) remove_file(build / path);
    return true;
  });
  return build;
}

std::string stage_sources(const BuildPaths& paths, const std::vector<Overlay>& overlays) {
  prepare_build_folder(paths.project);
  remove_dir_all_retrying(paths.shadow);
  std::optional<std::string> main_text;
  for (const Overlay& overlay : overlays) {
    const Path file = join_project_path(paths.shadow, overlay.path);
    write_shadow_file(file, overlay.contents);
    if (file == paths.shadow_main()) main_text = overlay.contents;
  }
  // With no overlay for the main file, the saved one is copied, so the shadow folder holds a main
  // file in either case.
  if (!main_text) {
    main_text = naming_file(paths.main, [&] { return read_file(paths.project / paths.main); });
    write_shadow_file(paths.shadow_main(), *main_text);
  }
  // TeX writes the .aux file of \include{chapters/a} to chapters/a.aux below the build folder, and
  // doesn't make the folder for it.
  for (const Path& folder : include_targets(*main_text)) create_folders(paths.build / folder);
  return *main_text;
}

std::vector<Path> include_targets(std::string_view text) {
  std::vector<Path> folders;
  for (const std::string_view name : command_arguments(text, {"include"})) {
    const auto path = try_normalize_relative_path(name);
    // \include{a} needs no folder, and \include{chapters/a} with \include{chapters/b} lists
    // "chapters" once.
    if (path && path->has_parent_path() && std::ranges::count(folders, path->parent_path()) == 0) {
      folders.push_back(path->parent_path());
    }
  }
  return folders;
}

std::string publish_output(const BuildPaths& paths, std::string_view suffix) {
  const std::string name = fmt::format("{}.preview{}", paths.job, suffix);
  const Path temporary = paths.build / fmt::format(".{}.tmp", name);
  // An interrupted call may have left its copy here. For the job "main" and ".pdf", main.pdf is
  // copied to .main.preview.pdf.tmp, which is then renamed to main.preview.pdf.
  remove_file(temporary);
  copy_to_new_file(paths.job_file(suffix), temporary);
  rename_retrying(temporary, paths.build / name);
  return name;
}

JobFiles collect_job_files(const BuildPaths& paths) {
  JobFiles found;
  walk_folder(paths.build, [&](const Path& path, FileKind kind) {
    if (is_final_output(path.native(), paths.job)) return false;
    if (kind == FileKind::Folder) found.folders.push_back(path);
    if (kind == FileKind::File) found.files.push_back(path);
    return true;
  });
  return found;
}

Path trusted_intermediates_folder(const BuildPaths& paths) {
  return paths.build / trusted_name;
}

uint64_t remove_build_folders(const Path& project) {
  refuse_linked_folders(project);
  uint64_t freed = 0;
  for (const Path& folder : {project_build_folder(project), project_shadow_folder(project)}) {
    // The size has to be taken before the files are gone.
    freed += folder_size(folder);
    try {
      remove_dir_all_retrying(folder);
    } catch (const FileError& error) {
      // The throw ends the loop, so a build folder that can't be removed leaves the shadow folder
      // untouched.
      throw Error("Orvu couldn't remove {}: {}", folder, error.reason());
    }
  }
  return freed;
}

}  // namespace orvu
