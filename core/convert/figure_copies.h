#pragma once

#include <map>
#include <set>
#include <string>

#include "base/path.h"

namespace orvu {

/// Gathers the pictures of one conversion in a folder: each file once, and no two under one name.
class FigureCopies {
 public:
  /// The folder is made with the first copy.
  explicit FigureCopies(Path folder) : folder_(std::move(folder)) {}

  /// The name of the copy of `source`. A new source is copied as `wanted_name`, or as "name-2.ext"
  /// and so on when another source has that name. A file left there by anything else is replaced,
  /// unless it is `source` itself. Throws `FileError` about the copy.
  const std::string& copy(const Path& source, const std::string& wanted_name);

  /// How many different files were copied.
  size_t size() const { return names_.size(); }

 private:
  std::string free_name(const Path& wanted) const;

  Path folder_;
  std::map<Path, std::string> names_;
  std::set<std::string> taken_;
};

}  // namespace orvu
