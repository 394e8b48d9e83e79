#pragma once

#include <initializer_list>
#include <string_view>

#include "base/record.h"
#include "platform/files.h"

namespace orvu::zotero {

/// The names of the members whose values are maps, or free JSON, rather than records.
using MapMembers = std::initializer_list<std::string_view>;

/// Like `parse_json`, but refuses a record that has a member twice. In a map the last entry holds,
/// as a merge in Git can easily repeat one.
Json parse_record_text(std::string_view text, MapMembers maps);

/// Throws `Error` when the file can't be read or holds no `T`.
template <class T>
T read_record_file(const Path& path, MapMembers maps) {
  return decode_json<T>(parse_record_text(read_text_file(path), maps));
}

}  // namespace orvu::zotero
