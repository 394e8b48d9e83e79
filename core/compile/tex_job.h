#pragma once

#include <optional>
#include <string>

#include "compile/build_paths.h"
#include "tex/engine.h"
#include "tex/environment.h"

// The command lines of a build.

namespace orvu {

/// A document, and how the distribution's programs are run on it.
struct TexJob {
  TexJob(const Path& bin, const BuildPaths& paths, Engine engine);

  BuildPaths paths;
  Engine engine;
  TexEnvironment tex;
  /// The key of the precompiled preamble to load.
  std::optional<std::string> format;

  /// One pass of the engine over `source`, with its outputs in `output_folder`.
  Launch engine_command(const Path& source, const Path& output_folder) const;
  /// A latexmk run, which does everything again when `force` is set. Writes latexmk's settings.
  Launch latexmk_command(bool force) const;

  bool operator==(const TexJob&) const = default;
};

/// latexmk puts paths into a shell line. Throws `Error` for one that could run a command there.
void refuse_unsafe_names(const BuildPaths& paths);

}  // namespace orvu
