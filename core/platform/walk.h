#pragma once

#include <functional>

#include "platform/folders.h"

namespace orvu {

/// Shows `visit` everything below `folder` by its relative path: depth first, sorted by name,
/// following no link. A folder is entered when `visit` answers true; an unreadable one is empty.
inline void walk_folder(const Path& folder, const std::function<bool(const Path&, FileKind)>& visit,
                        const Path& below = {}) {
  for (const auto& [name, kind] : try_list_folder(folder / below)) {
    const Path path = below / name;
    if (visit(path, kind) && kind == FileKind::Folder) walk_folder(folder, visit, path);
  }
}

}  // namespace orvu
