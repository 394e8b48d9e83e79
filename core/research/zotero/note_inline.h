#pragma once

#include <string>

#include "research/zotero/note_tree.h"

namespace orvu {

/// `nodes` as the trimmed Markdown of one paragraph. Blocks among them flow along as text.
std::string note_inline_markdown(NoteNodes nodes);

}  // namespace orvu
