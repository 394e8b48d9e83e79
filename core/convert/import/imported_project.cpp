/*
 * Creates the project with its text files first, then moves the figures in and discards the
 * staging folder last, so an error on the way leaves that folder in place.
 */
#include "convert/import/imported_project.h"

#include "convert/import/result.h"
#include "convert/staging.h"
#include "platform/move_directory.h"
#include "project/new_project.h"

namespace orvu {

Path create_imported_project(const Path& staging, const Path& parent, std::string_view name,
                             std::string main) {
  const Path folder = resolve_staged_path(staging);
  std::vector<StarterItem> files{{"main.tex", std::move(main)}};
  if (const Path bibliography = folder / imported_bibliography_file; is_file(bibliography)) {
    files.push_back({imported_bibliography_file, read_file(bibliography)});
  }

  const Path project = create_project_with_files(parent, name, files);
  // The figures move as a whole folder, into a project that has to exist by then. Without such a
  // folder the project simply gets none.
  if (const Path figures = folder / imported_figures_folder; is_folder(figures)) {
    const Path target = project / imported_figures_folder;
    naming_file(target, [&] { move_directory(figures, target); });
  }
  discard_work_folder(folder);
  return project;
}

}  // namespace orvu
