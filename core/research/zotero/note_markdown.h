#pragma once

#include <string>

#include "research/zotero/note_tree.h"

namespace orvu {

/// A Zotero note as a card's Markdown, without a final line break. It keeps paragraphs, headings,
/// lists, rules, code, tables, quotes, emphasis, links and line breaks; any other element gives
/// just its text. Markdown characters in the text are not escaped.
std::string note_html_to_markdown(NoteNodes nodes);

}  // namespace orvu
