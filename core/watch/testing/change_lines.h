#pragma once

#include <string>
#include <vector>

#include "watch/changes.h"

namespace orvu {

/// Changes in a form to compare: "created figures/", "renamed b.tex from a.tex".
inline std::vector<std::string> change_lines(const std::vector<ProjectChange>& changes) {
  std::vector<std::string> lines;
  for (const auto& [path, kind, folder, from] : changes) {
    lines.push_back(fmt::format("{} {}{}{}", name_of(kind), path, folder ? "/" : "",
                                from ? " from " + *from : ""));
  }
  return lines;
}

}  // namespace orvu
