#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "compile/build_paths.h"

// Which files a document needs. A package path is relative to the project, with "/" between names.

namespace orvu {

using PackagePaths = std::set<std::string>;

/// The project's files that TeX read in the last build, by its recorder file.
PackagePaths read_recorder_inputs(const BuildPaths& paths);

/// Whether the package file `path` stays inside the project once its links are followed. Only
/// such a file may be read into a package, since a link may name any file of the user's.
bool lies_in_project(const BuildPaths& paths, const Path& path);

/// The file that `\input{name}` reads.
std::optional<std::string> resolve_include(const BuildPaths& paths, std::string_view name);

/// What the sources themselves name.
struct SourceScan {
  PackagePaths files;
  /// About references that lead nowhere.
  std::vector<std::string> warnings;
  bool names_bibliography = false;
  bool uses_biblatex = false;
};

/// Follows the references from the main file, whose text is `main_text`, adding to `known`.
SourceScan scan_sources(const BuildPaths& paths, std::string_view main_text, PackagePaths known);

}  // namespace orvu
