#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

// Copying outside files into a project. `project` is a canonical folder. A name that is taken gets
// a number; a text result is the new file's project-relative path.

namespace orvu {

struct FileName {
  std::string stem;
  /// Without its dot; may be empty.
  std::string extension;
};

/// A name that `\includegraphics` takes without trouble: "My Photo (1).PNG" becomes
/// "My-Photo-1.png". Nothing when `name` is not that of an image LaTeX can include.
std::optional<FileName> figure_file_name(std::string_view name);

/// Writes `bytes` into `folder`, made if need be, as "name.ext", "name-2.ext" or the next one free.
std::string write_unique_file(const Path& project, const Path& folder, const FileName& name,
                              std::string_view bytes);

/// Stores any file, by default in the project's own folder. Images get a figure's name.
std::string import_file(const Path& project, std::string_view folder, std::string_view name,
                        std::string_view bytes);

/// Stores an image, by default in "figures", and refuses anything else.
std::string import_figure(const Path& project, std::string_view folder, std::string_view name,
                          std::string_view bytes);

}  // namespace orvu
