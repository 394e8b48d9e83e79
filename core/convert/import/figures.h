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
  /// Those that lead out of the folder of pictures, by their name or through a link.
  std::vector<std::string> outside;
  std::vector<std::string> web;
};

/// Copies the pictures of `document` that lie in `pictures_folder` into the figures folder of
/// `staging`, under names that LaTeX takes, and points the document at the copies. No other file
/// is read, so that a document can't hand out the user's files: the other pictures give way to
/// their descriptions. Throws `FileError`.
ImportFigures collect_figures(Json& document, ImportSource source, const Path& pictures_folder,
                              const Path& staging);

}  // namespace orvu
