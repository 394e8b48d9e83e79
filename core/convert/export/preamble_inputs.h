#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"

namespace orvu {

/// A file that a preamble reads with `\input`, named as Pandoc names it in its log.
struct PreambleInput {
  std::string name;
  std::string text;
};

/// What a main file's preamble reads with `\input`, and what those files read in turn.
struct PreambleInputs {
  /// The main file's text without comments, with the preamble of each file read standing after
  /// the `\input` that reads it, as TeX reads them.
  std::string main_text;
  /// Each file once, in the order TeX reads them; those that can't be read are left out.
  std::vector<PreambleInput> files;
};

/// Follows the `\input`s of the preamble of `main_text`, whose names Pandoc takes relative to
/// `main_folder`. A file's preamble ends at its `\begin{document}`, if it has one.
PreambleInputs read_preamble_inputs(const Path& main_folder, std::string_view main_text);

/// The file that Pandoc reads for the name in an `\input`: it adds ".tex" to every name that
/// doesn't end in ".tex" or ".sty".
std::string as_pandoc_names_it(std::string_view name);

/// The part of `text` that comes before its `\begin{document}`.
std::string_view preamble_part(std::string_view text);

}  // namespace orvu
