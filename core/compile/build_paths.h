#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"

namespace orvu {

/// Where the build of one main file reads and writes.
struct BuildPaths {
  /// `project` is canonical. Throws `ProjectPathError` for a `root` outside it.
  BuildPaths(const Path& project, std::string_view root);

  Path project;
  /// The main file, relative to the project.
  Path main;
  /// Holds the main file and the unsaved texts of the current build.
  Path shadow;
  /// Holds TeX's outputs from one build to the next.
  Path build;
  std::string job;

  Path shadow_main() const { return shadow / main; }
  /// The main file's folder, in which TeX runs.
  Path working_folder() const { return (project / main).parent_path(); }
  /// Where TeX looks for files, unsaved texts first.
  std::vector<Path> search_folders() const;
  /// The output whose name is the job's plus `suffix`.
  Path job_file(std::string_view suffix) const { return build / (job + std::string(suffix)); }
  /// The text of that output; empty when there is none.
  std::string read_job_file(std::string_view suffix) const;

  bool operator==(const BuildPaths&) const = default;
};

Path project_shadow_folder(const Path& project);

/// The text of a file that TeX reads or writes, which is often not UTF-8; empty when unreadable.
std::string read_tex_text(const Path& file);

}  // namespace orvu
