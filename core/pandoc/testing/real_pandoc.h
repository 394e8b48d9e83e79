#pragma once

#include "pandoc/lookup.h"
#include "pandoc/run.h"

namespace orvu {

/// A run of this computer's Pandoc 3, which `scripts/setup` provides.
inline PandocRun real_pandoc() {
  static const auto found = find_system_pandoc();
  if (!found) throw Error("There is no Pandoc 3 on PATH.");
  return {found->path, {}, std::chrono::seconds(120)};
}

}  // namespace orvu
