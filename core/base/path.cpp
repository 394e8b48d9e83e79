#include "base/path.h"

#include <algorithm>

#include "base/text.h"

namespace orvu {

std::string lower_extension(const Path& path) {
  const std::string dotted = path.extension().native();
  return dotted.empty() ? dotted : ascii_lower(std::string_view(dotted).substr(1));
}

bool is_inside(const Path& path, const Path& folder) {
  const auto rest = std::ranges::mismatch(folder, path).in1;
  // A trailing separator shows as a last, empty name.
  return rest == folder.end() || rest->empty();
}

std::string path_to_slash_string(const Path& path) {
  std::string text;
  for (const Path& name : path.relative_path()) {
    if (name.empty() || name == "." || name == "..") continue;
    if (!text.empty()) text += '/';
    text += name.native();
  }
  return lossy_utf8(text);
}

}  // namespace orvu
