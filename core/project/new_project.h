#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace orvu {

/// Why a project can't be made.
class CreateProjectError : public Error {
 public:
  enum Kind { InvalidName, ParentMissing, Exists, BadPath, Io };

  static CreateProjectError invalid_name();
  static CreateProjectError parent_missing(const Path& parent);
  static CreateProjectError exists(const Path& folder);
  static CreateProjectError bad_path(std::string_view path, const Error& reason);
  static CreateProjectError io(const FileError& cause);

  Kind kind() const { return kind_; }

 private:
  CreateProjectError(Kind kind, const std::string& message) : Error(message), kind_(kind) {}

  Kind kind_;
};

/// A file of a new project. Its path is relative, and may hold folders and dot names.
struct StarterItem {
  std::string path;
  std::string data;
};

/// Whether `name`, once trimmed, can be the name of one folder.
bool is_valid_project_name(std::string_view name);

/// Makes the folder `name` in `parent`, fills it and answers its canonical path. Throws
/// `CreateProjectError`; only one of the kind `Io` can leave something behind.
Path create_project_with_files(const Path& parent, std::string_view name,
                               const std::vector<StarterItem>& items);

/// The same, but a name that is taken gives way to "name 2", "name 3" and so on.
Path create_uniquely_named_project(const Path& parent, std::string_view name,
                                   const std::vector<StarterItem>& items);

}  // namespace orvu
