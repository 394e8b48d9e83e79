#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/record.h"

namespace orvu::zotero {

enum class LibraryKind { User, Group };

constexpr auto enum_names(LibraryKind) {
  return std::array{"user", "group"};
}

/// One Zotero library: that of a user, or of a group.
struct LibraryRef {
  LibraryKind type = LibraryKind::User;
  uint64_t id = 0;

  bool operator==(const LibraryRef&) const = default;

  static constexpr auto record() {
    return Record{"LibraryRef", Field{"type", &LibraryRef::type}, Field{"id", &LibraryRef::id}};
  }
};

/// "/users/7" or "/groups/7", as both the web API and the URIs of items name a library.
std::string library_path(const LibraryRef& library);

/// Whether `text` is ASCII letters and digits. Keys come from files that anybody may have edited
/// and end up in addresses, so anything else counts as no key at all.
bool is_item_key(std::string_view text);

}  // namespace orvu::zotero
