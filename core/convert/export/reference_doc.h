#pragma once

#include <string>
#include <string_view>

#include "pandoc/run.h"

namespace orvu {

/// Writes "reference.docx" into `work_folder`: Pandoc's own Word styles with `font` at `size`
/// points and headings in black. Throws `ConvertError`, `FileError` or `Error`.
Path make_reference_doc(const PandocRun& run, const Path& work_folder, std::string_view font,
                        float size);

/// The styles of the Word package `docx`, patched as `make_reference_doc` says. Throws `Error`.
std::string patch_reference_doc(const Path& docx, std::string_view font, float size);

/// `styles` with the blue text colours black, also where a theme colour would win over them.
std::string blacken_colours(std::string_view styles);

}  // namespace orvu
