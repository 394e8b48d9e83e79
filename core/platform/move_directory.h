#pragma once

#include "platform/folders.h"

namespace orvu {

/// Brings the folder `source` to `target`: by renaming it, else, as across file systems, by copying
/// what it holds. The caller removes what is left of `source`. Throws `FileError`.
inline void move_directory(const Path& source, const Path& target) {
  if (attempt([&] { rename_retrying(source, target); })) return;
  create_folders(target);
  for (const auto& [name, kind] : list_folder(source)) {
    if (kind == FileKind::Folder) {
      move_directory(source / name, target / name);
    } else {
      copy_to_new_file(source / name, target / name);
    }
  }
}

}  // namespace orvu
