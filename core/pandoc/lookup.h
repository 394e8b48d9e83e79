#pragma once

#include <optional>
#include <string>

#include "base/record.h"

// Finding a Pandoc 3. Nothing is remembered, so a program that comes or goes shows at once.

namespace orvu {

inline constexpr const char* pandoc_program_name = "pandoc";

enum class PandocOrigin { System, Orvu };
constexpr auto enum_names(PandocOrigin) {
  return std::array{"system", "orvu"};
}

struct FoundPandoc {
  Path path;
  std::string version;
  PandocOrigin origin = PandocOrigin::System;

  static constexpr auto record() {
    return Record{"FoundPandoc", Field{"path", &FoundPandoc::path},
                  Field{"version", &FoundPandoc::version}, Field{"origin", &FoundPandoc::origin}};
  }
};

struct PandocStatus {
  /// What a conversion would run now.
  std::optional<FoundPandoc> installed;
  /// What a download would install, and its size if there is one for this computer.
  std::string version;
  std::optional<uint64_t> download_bytes;

  static constexpr auto record() {
    return Record{"PandocStatus", Field{"installed", &PandocStatus::installed},
                  Field{"version", &PandocStatus::version},
                  Field{"downloadBytes", &PandocStatus::download_bytes}};
  }
};

/// The folder of Orvu's own copy; not created here. Throws `Error` when the user has no home.
Path pandoc_tools_dir();

/// The digits and dots that `program --version` reports; nothing unless it answers like Pandoc
/// within ten seconds.
std::optional<std::string> pandoc_version(const Path& program);

/// Orvu's own copy in `tools`, which is taken on trust and not run.
std::optional<FoundPandoc> managed_pandoc(const Path& tools);
/// The first Pandoc 3 on PATH or in TeX Live.
std::optional<FoundPandoc> find_system_pandoc();

PandocStatus current_pandoc_status(const Path& tools);

/// The program to run: Orvu's own copy, else the system's.
std::optional<Path> pandoc_path();

}  // namespace orvu
