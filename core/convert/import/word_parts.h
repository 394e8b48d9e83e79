#pragma once

#include <string>
#include <vector>

#include "base/path.h"

namespace orvu {

/// One note for each kind of content in a Word file that Pandoc passes over in silence: comments,
/// tracked changes, charts, SmartArt, headers and footers. What can't be read gives no note.
std::vector<std::string> inspect_docx_parts(const Path& file);

}  // namespace orvu
