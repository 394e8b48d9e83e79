#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"

namespace orvu {

enum class ProjectFileKind { Tex, Bib, Style, Image };
constexpr auto enum_names(ProjectFileKind) {
  return std::array{"tex", "bib", "style", "image"};
}

struct ProjectFile {
  std::string path;
  ProjectFileKind kind;

  static constexpr auto record() {
    return Record{"ProjectFile", Field{"path", &ProjectFile::path},
                  Field{"kind", &ProjectFile::kind}};
  }
};

/// Walks over a project enter this many levels of folders.
inline constexpr int max_folder_depth = 8;

/// Whether walks over a project pass over this name: dot names and the folders of other tools.
bool is_skipped_name(std::string_view name);

/// What a file is to a LaTeX project, by its extension; nothing when it doesn't matter.
std::optional<ProjectFileKind> project_file_kind(const Path& path);

/// The first 5,000 files that matter, depth first in the order of their names' bytes. A link to a
/// file is listed under its own name; links to folders and to nothing are left out. Throws `Error`
/// when a folder can't be read.
std::vector<ProjectFile> list_project_files(const Path& project);

}  // namespace orvu
