#pragma once

#include <string>
#include <string_view>

#include "research/zotero/note_tree.h"

namespace orvu {

/// A `table`, or a lone `tr`, as a Markdown table whose first row is the header; empty without
/// rows.
std::string note_table_markdown(const NoteNode& element);

/// Undoes the escaping of pipes in a cell, for code spans: Markdown unescapes nothing inside them.
std::string unescape_cell_pipes(std::string_view code);

}  // namespace orvu
