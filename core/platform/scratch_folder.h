#pragma once

#include "base/encoding.h"
#include "base/hash.h"
#include "platform/folders.h"

namespace orvu {

/// A new folder with a random name, which is removed with all it holds at the end of the scope.
class ScratchFolder {
 public:
  /// Makes `parent` too, if it is missing. Throws `FileError`.
  explicit ScratchFolder(const Path& parent, const std::string& prefix = "")
      : path_(parent / (prefix + hex_encode(random_bytes(6)))) {
    create_folders(path_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    attempt([&] { remove_dir_all_retrying(path_); });
  }

  const Path& path() const { return path_; }
  Path operator/(const Path& relative) const { return path_ / relative; }

 private:
  Path path_;
};

}  // namespace orvu
