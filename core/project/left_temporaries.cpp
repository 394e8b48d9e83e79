#include "project/left_temporaries.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>

#include "base/text.h"
#include "platform/replace_file.h"
#include "platform/walk.h"
#include "project/listing.h"

namespace orvu {
namespace {

/// Longer than any writer, of this Orvu or another, can stall.
constexpr std::chrono::minutes abandoned_after(10);

/// The endings of the temporaries that Orvu writes into a project: saves of text, cards and
/// diagrams, restored versions, and exports. Other programs' ".tmp" files are no business of ours.
constexpr std::array project_suffixes = {".saving", ".restoring", ".exporting", ".orvu-export"};

void remove_if_left(const Path& folder, std::string_view name) {
  if (!consume_prefix(name, ".")) return;
  for (const std::string_view suffix : project_suffixes) {
    std::string_view target = name;
    if (consume_suffix(target, suffix) && !target.empty()) {
      remove_left_temporary(folder / target, suffix, abandoned_after);
    }
  }
}

}  // namespace

void remove_left_temporaries(const Path& project) {
  walk_folder(project, [&](const Path& path, FileKind kind) {
    if (kind == FileKind::File)
      remove_if_left(project / path.parent_path(), path.filename().native());
    const auto depth = std::ranges::distance(path.begin(), path.end());
    // Git's own data, and the builds, which TeX writes in place.
    const bool passed_over = is_one_of(path.native(), {".git", ".orvu/build", ".orvu/shadow"});
    return kind == FileKind::Folder && !passed_over && depth <= max_folder_depth;
  });
}

}  // namespace orvu
