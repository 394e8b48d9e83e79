#pragma once

#include <string>
#include <vector>

#include "pandoc/run.h"

namespace orvu {

/// A document as tidy LaTeX, its title page apart from its body.
struct WrittenLatex {
  std::string body;
  std::string title;
  std::vector<std::string> authors;
  std::string date;
  std::string abstract;
  /// What Pandoc had to say.
  std::string log;
};

/// Has Pandoc write the tree in `document_file`, whose folder takes a work file. Throws
/// `ConvertError` or `FileError`.
WrittenLatex write_imported_latex(const PandocRun& run, const Path& document_file);

}  // namespace orvu
