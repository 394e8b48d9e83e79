#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"

// What the file tree shows of a project. `project` is a canonical folder.

namespace orvu {

struct FileTreeEntry {
  std::string path;
  bool folder = false;

  static constexpr auto record() {
    return Record{"FileTreeEntry", Field{"path", &FileTreeEntry::path},
                  Field{"folder", &FileTreeEntry::folder}};
  }
};

/// A walk over all kinds of files stops at this many entries.
inline constexpr size_t max_tree_entries = 20'000;

/// The visible folders and files, each folder just before what it holds. Leaves out by-products,
/// the research board's folder, and links that lead to no file. Throws `Error` when a folder can't
/// be read.
std::vector<FileTreeEntry> list_project_tree(const Path& project);

/// The bytes of a picture or PDF of at most 64 MiB.
std::string read_preview_file(const Path& project, std::string_view path);

}  // namespace orvu
