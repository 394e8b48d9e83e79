#pragma once

#include <optional>
#include <string>
#include <vector>

#include "convert/export/export_options.h"

namespace orvu {

/// What the export settled before Pandoc writes the file.
struct ExportInputs {
  Path json_file;
  Path output_file;
  std::vector<Path> bibliographies;
  std::optional<Path> csl;
  std::optional<Path> reference_doc;
  /// Only when the document has no title of its own.
  std::optional<std::string> doc_title;
  /// The BCP 47 tag of the document's language, for the formats that carry one.
  std::string language;
  /// Whether Pandoc formats the citations.
  bool citeproc = false;
};

/// The arguments of the Pandoc run that writes the export.
std::vector<std::string> export_pandoc_args(const ExportOptions& options,
                                            const ExportInputs& inputs);

}  // namespace orvu
