#pragma once

#include <fmt/format.h>

#include <filesystem>
#include <string>

#include "base/utf8.h"

namespace orvu {

using Path = std::filesystem::path;

/// The text after the last dot of the file name, in ASCII lower case; empty for ".png" and "a".
std::string lower_extension(const Path& path);

/// Whether `path` is `folder` or lies below it, comparing whole names. Follows no link.
bool is_inside(const Path& path, const Path& folder);

/// The ordinary names of `path` as valid UTF-8, joined by "/". Roots, "." and ".." are left out.
std::string path_to_slash_string(const Path& path);

}  // namespace orvu

/// Paths format as readable text: no quotes, and U+FFFD for bytes that are not UTF-8.
template <>
struct fmt::formatter<orvu::Path> : fmt::formatter<std::string_view> {
  auto format(const orvu::Path& path, format_context& context) const {
    return formatter<std::string_view>::format(orvu::lossy_utf8(path.native()), context);
  }
};
