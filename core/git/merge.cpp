/*
 * Runs a merge and sorts what came of it into merged, up to date or conflicts; a pull goes through
 * the same sorting.
 */
#include "git/merge.h"

#include "base/text.h"
#include "git/branches.h"
#include "git/classify.h"
#include "git/status.h"

namespace orvu::git {

MergeResult merge_branch(const GitRepo& repo, const std::string& name) {
  // Must come first: a name such as "--abort" would otherwise reach Git as an option.
  check_branch_name(repo, name);
  const GitOutput run = run_git(repo, {"merge", "--no-edit", "--no-stat", name});
  return merge_outcome(repo, run, std::nullopt);
}

MergeResult merge_outcome(const GitRepo& repo, const GitOutput& run, const Host& host) {
  if (run.success) {
    // Git's versions differ in the hyphens.
    const bool unchanged =
        contains(run.output, "Already up to date") || contains(run.output, "Already up-to-date");
    return {unchanged ? MergeKind::UpToDate : MergeKind::Merged};
  }
  // A failed run doesn't say whether conflicts caused it, so the status decides; if that can't be
  // read, Git's own error is thrown.
  auto conflicted = read_git_status(repo).value_or(GitStatus()).conflicted_paths();
  if (conflicted.empty()) throw classify_git_error(run.everything(), host);
  return {MergeKind::Conflicts, std::move(conflicted)};
}

}  // namespace orvu::git
