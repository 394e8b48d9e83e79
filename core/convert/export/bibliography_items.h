#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"

namespace orvu {

/// One `\bibitem` of a hand-written bibliography. An optional label shows in place of the entry's
/// number; natbib's author-year form of it gives authors and year instead.
struct BibItem {
  std::string key;
  std::optional<std::string> authors;
  std::optional<std::string> year;
  /// The optional label as plain text, when it is not of the author-year form.
  std::optional<std::string> label;

  /// Takes a number of the list; LaTeX counts only the entries without a label.
  bool is_numbered() const { return !year && !label; }
};

/// The entries of the first `thebibliography` outside comments: in the main file, else in the
/// `.tex` files up to three folders below `main_folder`.
std::vector<BibItem> find_bib_items(const Path& main_file, std::string_view main_text,
                                    const Path& main_folder);

/// The entries of `text`, in their order.
std::vector<BibItem> read_bib_items(std::string_view text);

/// What a short piece of LaTeX reads as: commands and braces dropped, `\and` as "&".
std::string latex_to_plain_text(std::string_view latex);

/// The content of the braced group after any blanks at the start of `text`, and what follows it.
std::optional<std::pair<std::string_view, std::string_view>> read_braced_argument(
    std::string_view text);

}  // namespace orvu
