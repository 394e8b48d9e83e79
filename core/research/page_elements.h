#pragma once

#include <string_view>

#include "base/html_tokenizer.h"

// What the elements of a web page mean for its readable text.

namespace orvu {

/// Whether opening or closing the element ends the current block of text.
bool is_block_boundary(std::string_view name);

/// Whether the element has no content and so no end tag.
bool is_void_element(std::string_view name);

/// Whether the page marks the element as its content, or as one of its articles.
bool is_content_container(const HtmlToken& tag);

/// Whether the element is furniture, such as navigation, advertising or a script, and its text is
/// left out. `in_container` tells whether a content container lies around it.
bool is_page_furniture(const HtmlToken& tag, bool in_container);

}  // namespace orvu
