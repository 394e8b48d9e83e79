/*
 * Derives the places of one main file's build from the project and the file's name, and reads
 * TeX's texts there.
 */
#include "compile/build_paths.h"

#include "platform/files.h"
#include "project/paths.h"

namespace orvu {

// Members are set in the order of their declaration, so main is ready when job takes its stem:
// "chapters/a.tex" gives "a".
BuildPaths::BuildPaths(const Path& project, std::string_view root)
    : project(project),
      main(normalize_relative_path(root)),
      shadow(project_shadow_folder(project)),
      build(project_build_folder(project)),
      job(main.stem()) {}

std::vector<Path> BuildPaths::search_folders() const {
  return {shadow_main().parent_path(), working_folder(), project};
}

std::string BuildPaths::read_job_file(std::string_view suffix) const {
  return read_tex_text(job_file(suffix));
}

Path project_shadow_folder(const Path& project) {
  return project_data_folder(project) / "shadow";
}

std::string read_tex_text(const Path& file) {
  return lossy_utf8(try_read_file(file).value_or(""));
}

}  // namespace orvu
