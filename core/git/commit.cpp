#include "git/commit.h"

#include <set>

#include "git/classify.h"
#include "git/fields.h"
#include "git/repository.h"
#include "git/status.h"
#include "platform/files.h"

namespace orvu::git {
namespace {

using Paths = std::vector<std::string>;
using Choice = std::set<std::string>;

bool has_conflict_markers(std::string_view text) {
  bool opened = false;
  for (const std::string_view line : split_lines(text)) {
    if (opened && line.starts_with(">>>>>>>")) return true;
    if (line.starts_with("<<<<<<<")) opened = true;
  }
  return false;
}

void check_conflicts_are_settled(const GitRepo& repo, const GitStatus& status,
                                 const Choice& chosen) {
  Paths left_out, marked;
  for (const std::string& path : status.conflicted_paths()) {
    if (!chosen.contains(path)) {
      left_out.push_back(path);
    } else if (has_conflict_markers(try_read_file(repo.folder / path).value_or(""))) {
      marked.push_back(path);
    }
  }
  if (status.is_merging() && !left_out.empty()) {
    throw GitError::failed(fmt::format("Finishing a merge commits every file. Include {} as well.",
                                       short_file_list(left_out)));
  }
  if (!marked.empty()) throw GitError::unresolved(marked);
}

/// The paths of the chosen changes. A rename has two.
struct Selection {
  /// In the folder and in the index.
  Paths updates;
  /// In the folder only.
  Paths additions;
  /// Gone from the folder.
  Paths removals;
};

Selection select_changes(const GitRepo& repo, const GitStatus& status, const Choice& chosen) {
  Selection selection;
  const auto select = [&](const std::string& path, Paths& when_present) {
    (entry_exists(repo.folder / path) ? when_present : selection.removals).push_back(path);
  };
  for (const Change& change : status.changes) {
    if (!chosen.contains(change.path)) continue;
    const bool indexed = change.kind != ChangeKind::Untracked && change.kind != ChangeKind::Deleted;
    select(change.path, indexed ? selection.updates : selection.additions);
    if (change.old_path) select(*change.old_path, selection.additions);
  }
  return selection;
}

void stage(const GitRepo& repo, const Selection& selection) {
  const auto run = [&](const Args& args, const Paths& paths) {
    if (!paths.empty()) run_git_classified(repo, literal_pathspec_args(args, paths));
  };
  // "--all" would refuse a tracked file that lies in an ignored folder.
  run({"add", "--update"}, selection.updates);
  run({"add", "--all"}, selection.additions);
  run({"rm", "--cached", "--quiet", "--ignore-unmatch", "-r"}, selection.removals);
}

/// What a commit of the staged `selection` has to name. A file that was staged as new and then
/// deleted is now unknown to Git, and naming it would fail the whole commit.
Paths paths_to_commit(const GitRepo& repo, const Selection& selection) {
  Paths paths = selection.updates;
  paths.insert(paths.end(), selection.additions.begin(), selection.additions.end());
  if (selection.removals.empty() || !has_commits(repo)) return paths;
  const std::string committed = run_git_classified(
      repo,
      literal_pathspec_args({"ls-tree", "-r", "-z", "--name-only", "HEAD"}, selection.removals));
  for (const std::string_view path : split(committed, nul)) {
    if (!path.empty()) paths.emplace_back(path);
  }
  return paths;
}

void run_commit(const GitRepo& repo, const Args& args) {
  const GitOutput run = run_git(repo, args);
  if (run.success) return;
  const std::string text = run.everything();
  if (contains(text, "nothing to commit") || contains(text, "no changes added")) {
    throw GitError::nothing_to_commit();
  }
  throw classify_git_error(text);
}

}  // namespace

std::string commit_changes(const GitRepo& repo, std::string_view message, const Paths& paths) {
  if (is_blank(message)) throw GitError::failed("Write a short description of what you changed.");
  const GitStatus status = require_git_status(repo);
  if (!status.identity.is_complete()) throw GitError::identity();
  const Choice chosen(paths.begin(), paths.end());
  check_conflicts_are_settled(repo, status, chosen);

  const Selection selection = select_changes(repo, status, chosen);
  stage(repo, selection);

  // Any other clean-up would drop a typed line such as "#12 fix".
  Args args = {"commit", "--quiet", "--cleanup=whitespace", "-m", std::string(trim(message))};
  if (!status.is_merging()) {
    const Paths named = paths_to_commit(repo, selection);
    if (named.empty()) throw GitError::nothing_to_commit();
    args.emplace_back("--only");
    args = literal_pathspec_args(std::move(args), named);
  }
  run_commit(repo, args);
  return git_output_text(repo, {"rev-parse", "HEAD"});
}

}  // namespace orvu::git
