#pragma once

#include "base/json.h"

// What an import changes in Pandoc's document tree, so that the LaTeX reads as if written by hand.

namespace orvu {

/// Moves the paragraphs that Word styles "Abstract" into the metadata, and drops their heading.
void extract_abstract(Json& document);

/// Replaces spans and divisions that nothing can link to by what they hold.
void unwrap_plain_wrappers(Json& document);

/// Takes typed numbers off the headings, provided that nearly all of them have one.
void strip_heading_numbers(Json& document);

/// Leaves an identifier, and so a `\label`, only on the headings that a link leads to.
void clear_unlinked_header_ids(Json& document);

/// Pandoc drops a heading that ends the document, taking it for the title of the reference list.
/// This keeps it in a document that has no such list.
void keep_closing_heading(Json& document);

}  // namespace orvu
