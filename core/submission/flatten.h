#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "submission/sources.h"

namespace orvu {

struct Flattened {
  std::string text;
  PackagePaths inlined;
  std::vector<std::string> warnings;
};

/// The main text with each line that only includes a file replaced by that file's text. Whatever
/// would typeset differently is left as written. Throws `FileError`.
Flattened flatten_includes(const BuildPaths& paths, std::string_view main_text);

}  // namespace orvu
