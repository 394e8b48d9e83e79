#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tex/catalog.h"
#include "tex/distribution.h"
#include "tex/missing_packages.h"

namespace orvu {

/// How to get a TeX distribution onto this computer.
struct InstallHint {
  std::string distribution;
  std::optional<std::string> command;
  std::string url;
  std::optional<InstallStep> installer;
  /// A program that the distribution needs beside itself. TeX Live needs none.
  Json prerequisite;

  static constexpr auto record() {
    return Record{"InstallHint",
                  Field{"distribution", &InstallHint::distribution},
                  Field{"command", &InstallHint::command},
                  Field{"url", &InstallHint::url},
                  Field{"installer", &InstallHint::installer},
                  Field{"requires", &InstallHint::prerequisite}};
  }
};

struct Toolchain {
  std::optional<TexInstall> tex_live;
  bool tectonic = false;
  /// Biber is there and runs.
  bool biber = false;
  /// The distribution can precompile preambles.
  bool fast_builds = false;
  bool fast_builds_supported = false;
  InstallHint hint;

  static constexpr auto record() {
    return Record{"Toolchain",
                  Field{"texLive", &Toolchain::tex_live},
                  Field{"tectonic", &Toolchain::tectonic},
                  Field{"biber", &Toolchain::biber},
                  Field{"fastBuilds", &Toolchain::fast_builds},
                  Field{"fastBuildsSupported", &Toolchain::fast_builds_supported},
                  Field{"hint", &Toolchain::hint}};
  }
};

/// What this computer has of TeX, and installing what it lacks. May be used from any thread.
class TexTools {
 public:
  explicit TexTools(TexLocator& locator) : locator_(locator) {}

  Toolchain describe();
  PackageCatalog package_catalog();
  /// Nothing without a distribution or a usable file name.
  std::optional<MissingPackages> missing_packages(const std::vector<std::string>& files);

  /// Both throw `Error` when Orvu can't install here, or the installer fails.
  void install_tex(const InstallOutput& on_line);
  void install_missing(const std::vector<std::string>& files, const InstallOutput& on_line);

 private:
  std::optional<Path> bin_folder();
  void install(const InstallStep& plan, const InstallOutput& on_line);

  TexLocator& locator_;
  Remembered<bool> biber_runs_;
  Remembered<PackageCatalog> catalog_;
  Remembered<FileIndex> file_index_;
};

}  // namespace orvu
