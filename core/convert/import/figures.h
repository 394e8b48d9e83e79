#pragma once

#include <string>
#include <vector>

#include "convert/import/result.h"

namespace orvu {

struct ImportFigures {
  /// How many different files were copied.
  size_t copied = 0;
  /// The addresses that were left as they are, each once.
  std::vector<std::string> missing;
  std::vector<std::string> web;
};

/// Copies the pictures of `document` into the figures folder of `staging`, under names that LaTeX
/// takes, and points the document at the copies. Throws `FileError`.
ImportFigures collect_figures(Json& document, ImportSource source, const Path& input_folder,
                              const Path& staging);

}  // namespace orvu
