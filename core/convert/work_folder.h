#pragma once

#include <array>

#include "base/path.h"

namespace orvu {

enum class WorkKind { Staged, Import, Export };
constexpr auto enum_names(WorkKind) {
  return std::array{"staged", "import", "export"};
}

/// The folder that holds all work folders; not created here. Throws `Error` without a home.
Path convert_dir();

/// A folder for the files of one conversion. It goes at the end of the scope unless it is kept.
class WorkFolder {
 public:
  /// Starts out empty, whatever an earlier process left under the name. Throws `FileError`.
  explicit WorkFolder(Path path);
  WorkFolder(const WorkFolder&) = delete;
  ~WorkFolder();

  const Path& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  Path path_;
  bool kept_ = false;
};

/// The canonical form of a path that the interface hands back. Throws `Error` unless it exists and
/// lies below `convert_dir`.
Path resolve_staged_path(const Path& path);

}  // namespace orvu
