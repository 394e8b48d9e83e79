#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"

namespace orvu {

/// The tables of a document whose rules stand inside them: a horizontal rule between two body
/// rows, or a vertical rule between two columns. Pandoc's tree has no rules at all, so an export
/// draws at most a table's outer lines and the one under its header.
struct InnerTableRules {
  uint64_t tables = 0;
  /// Where the first of them begins, as "chapter.tex, line 12".
  std::optional<std::string> location;
};

/// The lines (from 1) on which the tables of `code` that have inner rules begin. `code` is LaTeX
/// without comments.
std::vector<size_t> lines_of_tables_with_inner_rules(std::string_view code);

/// The tables with inner rules in the body of `main_text`, named `main_name`, and in the files
/// that it reads with `\input` or `\include`, whose names Pandoc takes relative to `main_folder`.
InnerTableRules find_inner_table_rules(const Path& main_folder, std::string_view main_name,
                                       std::string_view main_text);

}  // namespace orvu
