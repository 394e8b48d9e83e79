#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"

// Finding the TeX tools of this computer. Whatever can't be read counts as absent.

namespace orvu {

/// A TeX distribution, and which programs it has.
struct TexInstall {
  std::string name;
  Path bin_dir;
  bool pdflatex = false;
  bool xelatex = false;
  bool lualatex = false;
  bool biber = false;

  static constexpr auto record() {
    return Record{"TexInstall",
                  Field{"name", &TexInstall::name},
                  Field{"binDir", &TexInstall::bin_dir},
                  Field{"pdflatex", &TexInstall::pdflatex},
                  Field{"xelatex", &TexInstall::xelatex},
                  Field{"lualatex", &TexInstall::lualatex},
                  Field{"biber", &TexInstall::biber}};
  }
};

/// Where to look for TeX's programs: on PATH, then in TeX Live's own folders, newest year first.
std::vector<Path> tex_bin_candidates(const Path& texlive_root = "/usr/local/texlive");

/// `folder`/`name` when that is a file or a link.
std::optional<Path> find_exe_in(const Path& folder, std::string_view name);
bool is_miktex_bin(const Path& folder);
std::optional<Path> find_biber(const Path& bin);
std::optional<Path> find_tectonic();

/// A PATH that has `bin` in front of Orvu's own.
std::string tool_path_env(const Path& bin);

/// Whether `program --version` succeeds within 20 seconds, with `tool_folder` in front on PATH.
bool probe_version(const Path& program, const std::optional<Path>& tool_folder = std::nullopt);

/// Finds the distribution to build with. May be used from any thread.
class TexLocator {
 public:
  /// The first candidate that has latexmk, provided that it runs. It is only tried once for as long
  /// as the folder stays the same, so asking before every build is cheap.
  std::optional<TexInstall> detect_tex();

 private:
  bool latexmk_runs(const Path& bin);

  std::mutex mutex_;
  Path verified_bin_;
};

}  // namespace orvu
