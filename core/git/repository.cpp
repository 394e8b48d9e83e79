/*
 * Answers small questions about a repository, mostly by running `git rev-parse`.
 */
#include "git/repository.h"

#include "base/text.h"

namespace orvu::git {

bool is_inside_work_tree(const GitRepo& repo) {
  const GitOutput run = run_git(repo, {"rev-parse", "--is-inside-work-tree"});
  // Inside the `.git` folder Git succeeds but prints "false", so both are checked.
  return run.success && trim(run.output) == "true";
}

bool has_commits(const GitRepo& repo) {
  return run_git(repo, {"rev-parse", "--verify", "--quiet", "HEAD"}).success;
}

Path git_folder(const GitRepo& repo) {
  const std::string output = run_git_classified(repo, {"rev-parse", "--git-dir"});
  // Only line breaks are cut, as a folder's name may end in spaces.
  return repo.folder / trim_characters(output, "\n");
}

std::optional<std::string> project_path_of(std::string_view path, std::string_view prefix) {
  if (!consume_prefix(path, prefix) || path.empty()) return std::nullopt;
  return std::string(path);
}

}  // namespace orvu::git
