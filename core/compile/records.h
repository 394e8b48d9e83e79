/*
 * Holds the plain data that goes into a build and comes out of it. A CompileRequest names the
 * project, main file and engine and carries unsaved texts as overlays; a CompileOutcome reports
 * status, logs, places and published files. Each struct's record() pairs outside names with member
 * pointers, and each enum here has its names in enum_names. A new member has to be entered in
 * record() as well, or whatever goes by that list won't know it.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "tex/engine.h"

namespace orvu {

/// Unsaved text to build in place of the file at `path`.
struct Overlay {
  std::string path;
  std::string contents;

  static constexpr auto record() {
    return Record{"Overlay", Field{"path", &Overlay::path}, Field{"contents", &Overlay::contents}};
  }
};

struct CompileRequest {
  Path project;
  /// The main file.
  std::string root;
  // A request that sets no engine gets pdfLaTeX.
  Engine engine = Engine::Pdflatex;
  std::vector<Overlay> overlays;

  static constexpr auto record() {
    return Record{"CompileRequest", Field{"project", &CompileRequest::project},
                  Field{"root", &CompileRequest::root}, Field{"engine", &CompileRequest::engine},
                  Field{"overlays", &CompileRequest::overlays}};
  }
};

enum class Backend { Latexmk, Tectonic };
// The unnamed parameter only selects the overload by its type. The names must stay in the order of
// the enumerators.
constexpr auto enum_names(Backend) {
  return std::array{"latexmk", "tectonic"};
}

enum class BuildStatus { Success, Failure, Cancelled };
constexpr auto enum_names(BuildStatus) {
  return std::array{"success", "failure", "cancelled"};
}

/// A name that TeX used in its log for the project file `file`.
struct Alias {
  // `path` is the name as the log has it, `file` the project file it stands for.
  Path path;
  std::string file;

  static constexpr auto record() {
    return Record{"Alias", Field{"path", &Alias::path}, Field{"file", &Alias::file}};
  }
};

struct CompileOutcome {
  // An outcome that nobody fills in reads as cancelled, not as a success.
  BuildStatus status = BuildStatus::Cancelled;
  uint64_t build = 0;
  uint64_t duration_ms = 0;
  std::string log;
  std::string console;
  std::string job;
  Path shadow_dir;
  Path build_dir;
  /// The published files, by their names in `build_dir`.
  std::optional<std::string> pdf;
  // Separate from `pdf`, so either can be absent without the other.
  std::optional<std::string> synctex;
  bool preamble_cached = false;
  Backend backend = Backend::Latexmk;
  std::vector<Alias> aliases;
  bool warm = false;

  // The outside names are in camel case and differ from the members in four places, such as
  // "durationMs" for duration_ms. Renaming a member leaves them as they are.
  static constexpr auto record() {
    using Self = CompileOutcome;
    return Record{"CompileOutcome",
                  Field{"status", &Self::status},
                  Field{"build", &Self::build},
                  Field{"durationMs", &Self::duration_ms},
                  Field{"log", &Self::log},
                  Field{"console", &Self::console},
                  Field{"job", &Self::job},
                  Field{"shadowDir", &Self::shadow_dir},
                  Field{"buildDir", &Self::build_dir},
                  Field{"pdf", &Self::pdf},
                  Field{"synctex", &Self::synctex},
                  Field{"preambleCached", &Self::preamble_cached},
                  Field{"backend", &Self::backend},
                  Field{"aliases", &Self::aliases},
                  Field{"warm", &Self::warm}};
  }
};

}  // namespace orvu
