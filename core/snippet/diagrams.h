#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"

// A diagram is Mermaid text in a .mmd file, with a PDF of its drawing beside it for LaTeX to
// include. `project` is canonical, and the other paths are relative to it.

namespace orvu {

/// Writes a new source and answers its path. With `unique`, a taken name gets a number; without,
/// an existing file is left as it is.
std::string create_diagram(const Path& project, const std::string& source,
                           std::string_view contents, bool unique);

/// Whether `source` exists and `output` is missing or older.
bool is_diagram_stale(const Path& project, std::string_view source, std::string_view output);

/// The sources whose PDF must be made again, sorted.
std::vector<std::string> list_stale_diagrams(const Path& project);

/// Replaces `output` with the drawing as a PDF, or leaves it untouched and throws `Error`.
void export_diagram(const Path& project, std::string_view output, std::string_view svg);

}  // namespace orvu
