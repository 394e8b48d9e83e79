/*
 * Builds a `GitStatus` from several runs of Git and from files in the repository's state folder.
 * The location is read first, because its prefix turns the paths of the later listings into paths
 * within the project. Changes, the operation under way, remotes and identity follow, all through
 * the one `GitRepo` that `without_own_programs` returns. The runs are separate, so they are no
 * single snapshot of the repository.
 */
#include "git/status.h"

#include <set>

#include "git/fields.h"
#include "git/guard.h"
#include "git/merge_message.h"
#include "git/remotes.h"
#include "git/repository.h"
#include "platform/files.h"

namespace orvu::git {
namespace {

// The first marker found wins, so the order matters: with both `rebase-merge` and
// `CHERRY_PICK_HEAD` present the answer is a rebase.
constexpr std::pair<const char*, GitOperation> operation_markers[] = {
    {"MERGE_HEAD", GitOperation::Merging},    {"rebase-merge", GitOperation::Rebasing},
    {"rebase-apply", GitOperation::Rebasing}, {"CHERRY_PICK_HEAD", GitOperation::Other},
    {"REVERT_HEAD", GitOperation::Other},
};

std::optional<GitOperation> operation_under_way(const Path& state) {
  for (const auto& [marker, operation] : operation_markers) {
    if (file_info(state / marker)) return operation;
  }
  return std::nullopt;
}

std::vector<std::string> list_resolved_files(const GitRepo& repo, std::string_view prefix) {
  const std::string output =
      git_output_text(repo, {"ls-files", "-z", "--full-name", "--resolve-undo", "--", "."});
  // A file is listed once for each side of its conflict.
  std::set<std::string> files;
  for (const std::string_view record : split(output, nul)) {
    const auto halves = split_once(record, "\t");
    if (!halves) continue;
    // A record holds mode, object and stage before the tab and the path from the repository's top
    // after it. With the prefix "p/", "p/c.tex" is kept as "c.tex".
    if (auto path = project_path_of(halves->second, prefix)) files.insert(std::move(*path));
  }
  return {files.begin(), files.end()};
}

void read_location(const GitRepo& repo, GitStatus& status) {
  const std::string output =
      git_output_text(repo, {"rev-parse", "--show-toplevel", "--show-prefix"});
  std::vector<std::string_view> lines = split_lines(output);
  // At the top of a repository the prefix line is empty and goes with the trimmed line feeds:
  // "/w\n\n" arrives as "/w". Resizing supplies the empty second line.
  lines.resize(2);
  status.root = lines[0];
  status.prefix = lines[1];
}

void read_changes(const GitRepo& repo, GitStatus& status) {
  const std::string output =
      run_git_classified(repo, {"status", "--porcelain=v2", "-z", "--branch",
                                "--untracked-files=all", "--", ".", ":(exclude).orvu"});
  PorcelainStatus parsed = parse_porcelain_status(output, status.prefix);
  status.branch = std::move(parsed.branch);
  status.changes = std::move(parsed.changes);
}

void read_operation(const GitRepo& repo, GitStatus& status) {
  const Path state = git_folder(repo);
  status.operation = operation_under_way(state);
  // The message and the resolved files are left unset for other operations, even where Git has
  // prepared a message.
  if (!status.is_merging()) return;
  const std::string prepared = read_prepared_message(state);
  status.merging_branch = merging_branch_of(prepared);
  status.merge_message = merge_message_of(prepared);
  status.resolved = list_resolved_files(repo, status.prefix);
}

}  // namespace

std::vector<std::string> GitStatus::conflicted_paths() const {
  std::vector<std::string> paths;
  for (const Change& change : changes) {
    if (change.kind == ChangeKind::Conflicted) paths.push_back(change.path);
  }
  return paths;
}

std::optional<GitStatus> read_git_status(const GitRepo& given) {
  if (!is_inside_work_tree(given)) return std::nullopt;
  // Read often and unasked, so it runs nothing that the repository's own settings name.
  const GitRepo repo = without_own_programs(given);
  GitStatus status;
  read_location(repo, status);
  read_changes(repo, status);
  read_operation(repo, status);
  status.remotes = list_remotes(repo);
  status.identity = read_identity(repo);
  return status;
}

GitStatus require_git_status(const GitRepo& repo) {
  auto status = read_git_status(repo);
  if (!status) throw GitError::not_repository();
  return std::move(*status);
}

}  // namespace orvu::git
