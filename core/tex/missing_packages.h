#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tex/installer.h"
#include "tex/remembered.h"

namespace orvu {

struct MissingPackages {
  std::vector<std::string> packages;
  std::optional<std::string> command;
  std::optional<InstallStep> installer;
  /// The distribution's database lacks one of the files, so installing would not help.
  bool unknown = false;

  static constexpr auto record() {
    using Self = MissingPackages;
    return Record{"MissingPackages", Field{"packages", &Self::packages},
                  Field{"command", &Self::command}, Field{"installer", &Self::installer},
                  Field{"unknown", &Self::unknown}};
  }
};

/// The package of each file name.
using FileIndex = std::unordered_map<std::string, std::string>;

/// Which packages hold `files`, and how the distribution in `bin` installs them. The names come
/// from a log: any that isn't safe on a command line is dropped, and nothing is left without one.
std::optional<MissingPackages> plan_missing_packages(const Path& bin,
                                                     const std::vector<std::string>& files,
                                                     Remembered<FileIndex>& index_cache);

}  // namespace orvu
