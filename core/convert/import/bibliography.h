#pragma once

#include <string>
#include <vector>

#include "base/json.h"
#include "pandoc/run.h"

namespace orvu {

struct ImportedBibliography {
  /// Empty when the document has no references.
  std::string bibtex;
  /// One for each named file that couldn't be taken.
  std::vector<std::string> notes;
};

/// The references that `document` embeds, followed by those of the files it names. `document_file`
/// is its tree on the disk. Throws `ConvertError` or `FileError`.
ImportedBibliography import_bibliography(const PandocRun& run, const Json& document,
                                         const Path& document_file, const Path& input_folder);

}  // namespace orvu
