#include "compile/latexmkrc.h"

#include <array>
#include <optional>

#include "platform/environment.h"
#include "platform/files.h"

namespace orvu {
namespace {

/// latexmk takes the first file that exists and is no folder.
std::optional<Path> first_settings(std::initializer_list<Path> candidates) {
  for (const Path& candidate : candidates) {
    if (is_file(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<Path> system_settings() {
  // A variable that names a missing file means no system file at all.
  if (const auto named = environment_variable_as_set("LATEXMKRCSYS")) {
    return first_settings({*named});
  }
  constexpr std::array folders = {"/etc", "/opt/local/share/latexmk", "/usr/local/share/latexmk",
                                  "/usr/local/lib/latexmk"};
  for (const char* name : {"LatexMk", "latexmkrc"}) {
    for (const char* folder : folders) {
      if (const auto found = first_settings({Path(folder) / name})) return found;
    }
  }
  return std::nullopt;
}

/// latexmk's own reading of the variables, which differs from Orvu's: a variable that is set counts
/// even when it is empty, and "~/.config" only when it is a folder.
std::optional<Path> user_settings() {
  auto home = environment_variable_as_set("HOME");
  if (!home) home = environment_variable_as_set("USERPROFILE");
  if (!home || home->empty()) return std::nullopt;

  auto config = environment_variable_as_set("XDG_CONFIG_HOME");
  if (!config && is_folder(Path(*home) / ".config")) config = *home + "/.config";
  const Path traditional = Path(*home) / ".latexmkrc";
  if (!config || config->empty()) return first_settings({traditional});
  return first_settings({Path(*config) / "latexmk/latexmkrc", traditional});
}

}  // namespace

std::vector<Path> trusted_latexmk_settings() {
  std::vector<Path> files;
  for (const auto& found : {system_settings(), user_settings()}) {
    if (found) files.push_back(*found);
  }
  return files;
}

}  // namespace orvu
