#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace orvu {

/// Whether TeX, latexmk and the search paths all take `path` as it stands. They split paths at
/// some characters and read others as TeX text.
bool is_plain_tex_path(const Path& path);

/// A search path of `folders`, followed by the distribution's own.
std::string join_tex_search_path(const std::vector<Path>& folders);

/// The file that TeX would find: in the first of `folders` that has one of `names`, the first name.
std::optional<Path> find_in_folders(const std::vector<Path>& folders,
                                    const std::vector<std::string>& names);

/// Options that keep MiKTeX from wrapping log lines; TeX Live is told through its environment.
std::vector<std::string> miktex_line_options(const Path& bin, bool for_latexmk);

/// Where TeX's programs lie, where they run and where they look for files.
struct TexEnvironment {
  Path bin;
  Path working_folder;
  std::vector<Path> search_folders;
  Path formats_folder;
  /// Names files relative to the working folder, so that TeX never sees the folders above it.
  bool relative_paths = false;

  /// `path` as it is handed to a program that runs in the working folder.
  std::string name_of(const Path& path) const;
  /// The search path for a program that runs in `folder`.
  std::string search_path_from(const Path& folder) const;
  /// A run of the distribution's `program` in this environment.
  Launch launch(std::string_view program, std::vector<std::string> args) const;

  bool operator==(const TexEnvironment&) const = default;
};

}  // namespace orvu
