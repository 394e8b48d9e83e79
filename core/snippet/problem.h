#pragma once

#include <string_view>

#include "snippet/records.h"

namespace orvu {

inline constexpr const char* picture_did_not_build = "The picture didn't build.";

/// The first error in the log of a picture whose body starts on `first_body_line` of snippet.tex.
SnippetProblem read_problem(std::string_view log, uint64_t first_body_line);

}  // namespace orvu
