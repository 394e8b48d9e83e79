#pragma once

#include <string>
#include <string_view>

namespace orvu {

/// A card's Markdown (CommonMark with tables and strikethrough) as the HTML of a Zotero note; empty
/// for a blank text. Synchronisation snapshots hold this output: change its form, and every note of
/// every user is sent again.
std::string markdown_to_note_html(std::string_view markdown);

/// `text` with "&", "<" and ">" as character references.
std::string escape_note_text(std::string_view text);
/// Like `escape_note_text`, and both quotation marks too.
std::string escape_note_attribute(std::string_view text);

}  // namespace orvu
