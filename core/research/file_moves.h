#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/path.h"

namespace orvu {

/// Everything but folders below `folder`, by relative paths. Enters no linked folder.
std::vector<std::string> list_files_recursive(const Path& folder);

/// Moves a file, also to another file system. Makes the target's folder and replaces a file there.
void move_file(const Path& source, const Path& target);

/// Several moves as one: unless they are committed, the files go back at the end of the scope.
class FileMoves {
 public:
  FileMoves() = default;
  FileMoves(const FileMoves&) = delete;
  ~FileMoves();

  void move(const Path& source, const Path& target);
  void commit() { done_.clear(); }

 private:
  std::vector<std::pair<Path, Path>> done_;
};

}  // namespace orvu
