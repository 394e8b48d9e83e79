#include "research/zotero/note_table.h"

#include <algorithm>

#include "base/text.h"
#include "research/zotero/note_inline.h"

namespace orvu {
namespace {

using Row = std::vector<std::string>;

/// Rewrites each run of backslashes before a pipe, an empty run too, to the length `resize` gives.
std::string resize_backslashes_before_pipes(std::string_view text,
                                            std::size_t (*resize)(std::size_t)) {
  std::string result;
  std::size_t backslashes = 0;
  for (const char c : text) {
    if (c == '|') result.resize(result.size() - backslashes + resize(backslashes), '\\');
    result += c;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return result;
}

/// The backslash of a norm such as "\|x\|" is doubled, or it would escape the escape.
std::string cell_markdown(const NoteNode& cell) {
  return resize_backslashes_before_pipes(
      replace_all(note_inline_markdown(cell.children), "\n", " "),
      [](std::size_t count) { return 2 * count + 1; });
}

void collect_rows(std::vector<Row>& rows, const NoteNode& node) {
  if (node.name != "tr") {
    for (const NoteNode& child : node.children) collect_rows(rows, child);
    return;
  }
  Row row;
  for (const NoteNode& cell : node.children) {
    if (is_table_cell(cell.name)) row.push_back(cell_markdown(cell));
  }
  if (!row.empty()) rows.push_back(std::move(row));
}

}  // namespace

std::string note_table_markdown(const NoteNode& element) {
  std::vector<Row> rows;
  collect_rows(rows, element);
  if (rows.empty()) return "";

  // Cells beyond the header's would be dropped by whoever reads the table back.
  const std::size_t columns = std::ranges::max_element(rows, {}, &Row::size)->size();
  rows.front().resize(columns);
  rows.insert(rows.begin() + 1, Row(columns, "---"));

  std::vector<std::string> lines;
  for (const Row& row : rows) lines.push_back("| " + join(row, " | ") + " |");
  return join(lines, "\n");
}

std::string unescape_cell_pipes(std::string_view code) {
  return resize_backslashes_before_pipes(code, [](std::size_t count) { return count / 2; });
}

}  // namespace orvu
