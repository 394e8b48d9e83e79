#pragma once

#include <string>
#include <string_view>

#include "base/path.h"

namespace orvu {

/// Makes the project `name` in `parent` from the text of its main file and an import's staging
/// folder, and answers its path. After an `Error` the staging folder is there for another try.
Path create_imported_project(const Path& staging, const Path& parent, std::string_view name,
                             std::string main);

}  // namespace orvu
