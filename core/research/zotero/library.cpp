/*
 * Forms the path that names a library and tells whether a text can be an item's key.
 */
#include "research/zotero/library.h"

#include "base/text.h"

namespace orvu::zotero {

std::string library_path(const LibraryRef& library) {
  return fmt::format("/{}s/{}", name_of(library.type), library.id);
}

bool is_item_key(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, is_ascii_alphanumeric);
}

}  // namespace orvu::zotero
