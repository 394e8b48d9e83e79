#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/export/prepared_export.h"

namespace orvu {

/// What an export of `prepared` keeps and loses. Reads file metadata only, and never fails.
ExportInspection inspect_export(const PreparedExport& prepared);

/// Where an image's target leads. Pandoc fetches a web address (http, https or data) and reads
/// any other target as a file, "file:" addresses and percent escapes included.
struct FigureTarget {
  enum Kind { Web, Inside, Outside, Missing };
  Kind kind;
  /// For `Inside`, the file, found as LaTeX finds it: in the main folder or the `\graphicspath`
  /// folders, with a figure's extension or as written.
  Path file;
};
FigureTarget locate_figure(const PreparedExport& prepared, std::string_view target);

/// Whether `file` stays inside the project once its links are followed. An export carries no
/// other file, since a link or an absolute name may point at any file of the user's.
bool stays_in_project(const PreparedExport& prepared, const Path& file);

struct Bibliographies {
  std::vector<Path> found;
  /// With ".bib", repeats kept.
  std::vector<std::string> missing;
  /// Files found that lead outside the project, with ".bib", each once. They are neither found
  /// nor missing.
  std::vector<std::string> outside;
};
/// The .bib files that the document's metadata names, found beside the main file or in the
/// project.
Bibliographies resolve_bibliographies(const PreparedExport& prepared);

/// The part of `path` below `project` with "/" between names; the whole path when it lies outside.
std::string display_project_path(const Path& project, const Path& path);

/// The targets of all images, in document order, repeats kept.
std::vector<std::string> collect_image_targets(const Json& document);

}  // namespace orvu
