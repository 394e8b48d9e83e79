#pragma once

#include <string>
#include <string_view>

#include "convert/export/prepared_export.h"

namespace orvu {

/// Has Pandoc write `prepared` to `output` as `options` say, with `work_folder` for its inputs.
/// Throws `ConvertError`, `FileError` or `Error`; an output that Pandoc wrote stays.
ExportResult export_document(const PandocRun& run, PreparedExport prepared,
                             const ExportOptions& options, const Path& output,
                             const Path& work_folder);

/// A Markdown text without the front matter keys that name the export's own bibliography and
/// style files.
std::string strip_citation_front_matter(std::string_view text);

}  // namespace orvu
