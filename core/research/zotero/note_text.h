#pragma once

#include <string>

#include "research/zotero/note_tree.h"

namespace orvu {

/// The text of `nodes` in squeezed, trimmed lines, with an empty line before each block.
std::string note_plain_text(NoteNodes nodes);

/// The text of `nodes` exactly as it stands, with "\n" for each `br`.
std::string note_raw_text(NoteNodes nodes);

}  // namespace orvu
