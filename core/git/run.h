#pragma once

#include <optional>
#include <string>
#include <vector>

#include "git/errors.h"
#include "platform/process.h"

// Running the installed Git in a project's folder. Everything here throws `GitError`.

namespace orvu::git {

using Args = std::vector<std::string>;

/// What one command runs Git with.
struct GitRepo {
  /// The executable.
  Path git;
  /// The canonical project folder. It may lie below the top of its repository, or in none.
  Path folder;
  /// Settings that outrank every configuration file, as pairs of a key and its value.
  std::vector<std::pair<std::string, std::string>> settings;
};

struct GitOutput {
  /// Raw bytes.
  std::string output;
  /// Valid UTF-8.
  std::string errors;
  bool success = false;

  /// Both streams as text: Git explains some refusals on its standard output.
  std::string everything() const;
};

/// Git with `args`, set up to speak English and never to prompt, page or open an editor.
Launch git_launch(const GitRepo& repo, const Args& args);

/// Runs Git to its end. A non-zero exit is no failure here; being stopped before success is.
GitOutput run_git(const Launch& launch, const Supervision& supervision = {});
GitOutput run_git(const GitRepo& repo, const Args& args);

/// The raw output of a run that has to succeed.
std::string run_git_classified(const GitRepo& repo, const Args& args);
/// The same as text, without the line feeds at its end.
std::string git_output_text(const GitRepo& repo, const Args& args);

/// `args` followed by `paths`, in which Git will see no wildcard, magic prefix or option.
Args literal_pathspec_args(Args args, const std::vector<std::string>& paths);

/// The trimmed value of a setting; nothing when it is unset or blank.
std::optional<std::string> read_git_config(const GitRepo& repo, const std::string& key);

}  // namespace orvu::git
