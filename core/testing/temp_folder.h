#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scratch_folder.h"

namespace orvu {

/// A fresh folder with a canonical path, removed with all it holds at the end of the test.
class TempFolder : public ScratchFolder {
 public:
  /// Starts out with `files`, given as pairs of relative path and contents.
  TempFolder(std::initializer_list<std::pair<std::string_view, std::string_view>> files = {});

  /// Each of these makes the folders on the way, and answers the full path.
  Path write(const Path& relative, std::string_view contents = "") const;
  Path write_script(const Path& relative, std::string_view shell_commands) const;
  Path link(const Path& relative, const Path& target) const;
  Path folder(const Path& relative) const;

  std::string read(const Path& relative) const;
  bool has(const Path& relative) const;
  /// The sorted relative paths of all files and links below `relative`, hidden ones too.
  std::vector<std::string> files(const Path& relative = "") const;
};

}  // namespace orvu
