/*
 * Puts changed paths back as HEAD has them and moves to the Trash what Git couldn't bring back. A
 * discard first sorts its paths into those to trash and those Git may replace, and an unreadable
 * file among the latter stops it before anything has moved. Only then do the moves run, and Git's
 * restore comes last. The checks can also be called on their own before a file is replaced in
 * another way.
 */
#include "git/discard.h"

#include <fmt/format.h>

#include "git/conflicts.h"
#include "git/repository.h"
#include "platform/files.h"
#include "project/entries.h"

namespace orvu::git {
namespace {

// Rethrown as a GitError, so that a refusal by the Trash reaches callers like any other Git
// failure.
void trash(const GitRepo& repo, const std::string& path) {
  try {
    trash_project_paths(repo.folder, path, NamedBy::Program);
  } catch (const Error& refusal) {
    throw GitError::failed(refusal.what());
  }
}

bool succeeds(const GitRepo& repo, const Args& args, const std::string& path) {
  return run_git(repo, literal_pathspec_args(args, {path})).success;
}

/// Whether Git's restore would remove or overwrite something that exists only in the work tree.
bool only_here(const GitRepo& repo, const std::string& path) {
  const auto entry = entry_info(repo.folder / path);
  if (!entry) return false;
  // "./" makes Git look the path up from the folder it runs in, not from the top of the
  // repository.
  const bool committed = run_git(repo, {"cat-file", "-e", "HEAD:./" + path}).success;
  if (!committed) return true;
  // HEAD has the path but the index doesn't, as when a new file stands where a renamed one was:
  // its content is in neither.
  if (!succeeds(repo, {"ls-files", "--error-unmatch"}, path)) return true;
  if (entry->kind != FileKind::File) return false;
  const auto bytes = try_read_file(repo.folder / path);
  // Text never counts here, and other content only when it differs from HEAD. An unreadable file
  // gives false, which is why discard_change calls refuse_unreadable on such paths.
  return bytes && !is_text_content(*bytes) &&
         !succeeds(repo, {"diff", "--quiet", "--no-ext-diff", "HEAD"}, path);
}

// Also false when the file can't be read.
bool holds_text(const GitRepo& repo, const std::string& path) {
  const auto bytes = try_read_file(repo.folder / path);
  return bytes && is_text_content(*bytes);
}

}  // namespace

void trash_unkept_content(const GitRepo& repo, const std::string& path) {
  const auto entry = entry_info(repo.folder / path);
  // only_here is true for text that was never committed too, so holds_text has to rule text out
  // first.
  if (entry && entry->kind == FileKind::File && !holds_text(repo, path) && only_here(repo, path)) {
    trash(repo, path);
  }
}

void refuse_unreadable(const GitRepo& repo, const std::string& path, std::string_view action) {
  const Path file = repo.folder / path;
  // A link is replaced itself, and what it points to is left as it is.
  const auto entry = entry_info(file);
  // Opening the file is the whole test; nothing is read from it.
  if (entry && entry->kind == FileKind::File && !attempt([&] { const InputFile readable(file); })) {
    throw GitError::failed(fmt::format(
        "Orvu can't read {}, so it couldn't keep what the file holds now. Make the file readable, "
        "or move it away, and {} again.",
        path, action));
  }
}

void discard_change(const GitRepo& repo, const Change& change) {
  if (change.kind == ChangeKind::Untracked) return trash(repo, change.path);
  if (!has_commits(repo)) {
    // Without a commit there is nothing to restore from. "--cached" clears only the index and
    // leaves the file for the Trash.
    run_git_classified(repo,
                       literal_pathspec_args({"rm", "--cached", "--quiet", "-r"}, {change.path}));
    return trash(repo, change.path);
  }
  std::vector<std::string> paths = {change.path};
  // A rename takes both paths: the new name goes away and the old one comes back.
  if (change.old_path) paths.push_back(*change.old_path);
  std::vector<std::string> unkept;
  for (const std::string& path : paths) {
    if (only_here(repo, path)) {
      unkept.push_back(path);
    } else {
      refuse_unreadable(repo, path, "discard");
    }
  }
  for (const std::string& path : unkept) trash(repo, path);
  if (change.kind == ChangeKind::Conflicted) {
    run_git_classified(repo, literal_pathspec_args({"checkout", "--quiet", "HEAD"}, paths));
  } else {
    // Unlike a checkout, restore also drops a path that HEAD lacks, such as the new name of a
    // rename.
    run_git_classified(
        repo, literal_pathspec_args({"restore", "--source=HEAD", "--staged", "--worktree"}, paths));
  }
}

}  // namespace orvu::git
