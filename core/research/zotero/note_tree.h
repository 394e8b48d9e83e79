#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvu {

/// An element of a Zotero note, or, without a name, a run of its text.
struct NoteNode {
  /// In lower case.
  std::string name;
  /// With character references decoded, and white space as in the source.
  std::string text;
  std::optional<std::string> href;
  std::vector<NoteNode> children;

  bool is_text() const { return name.empty(); }
  bool is_blank_text() const;
};

using NoteNodes = std::span<const NoteNode>;

/// The top-level nodes of a note, without the `div`, `body` or `html` that wraps them all.
/// Any input gives a tree, and one shallow enough to be walked by recursion.
std::vector<NoteNode> parse_note_html(std::string_view html);

bool is_block_element(std::string_view name);
bool is_table_cell(std::string_view name);
/// Whether the element's text stands apart from its neighbours' even without white space.
bool parts_words(std::string_view name);

}  // namespace orvu
