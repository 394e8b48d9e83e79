/*
 * Runs Git to list commits and to read or put back a file as a commit holds it. A log request asks
 * for control characters as separators; the reply is cut into records, each record into a header
 * and a file list, and the pieces become GitCommit values. The functions for file versions share
 * one reader, which rejects option-like revisions before Git starts. Restoring reads the old bytes
 * first and changes nothing at the target until its path has passed the checks.
 */
#include "git/history.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "base/text.h"
#include "base/utf8.h"
#include "git/conflicts.h"
#include "git/discard.h"
#include "git/fields.h"
#include "platform/replace_file.h"
#include "project/paths.h"

namespace orvu::git {
namespace {

// Takes the whole text or nothing: "12" gives 12, while "-" (Git's count for a binary file),
// "12x", an empty text and a number too large for the type give nullopt.
template <typename Number>
std::optional<Number> plain_number(std::string_view text) {
  consume_prefix(text, "+");
  Number value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // `from_chars` stops quietly at the first character that doesn't fit, so comparing `end` is what
  // turns "12x" away.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view without_leading_line_feeds(std::string_view text) {
  while (consume_prefix(text, "\n")) {
  }
  return text;
}

// Loops by index because a rename takes up three pieces, "2\t0\t", "old.tex" and "new.tex": the
// empty third field marks it, and `next` moves the index past both names.
std::vector<CommitFile> parse_files(std::string_view part) {
  std::vector<CommitFile> files;
  const auto pieces = split(without_leading_line_feeds(part), nul);
  for (size_t index = 0; index < pieces.size(); ++index) {
    const std::string_view piece = without_leading_line_feeds(pieces[index]);
    if (piece.empty()) continue;
    const auto fields = split_fields<3>(piece, "\t");
    if (!fields) continue;
    const auto& [added, removed, rest] = *fields;
    CommitFile file{.added = plain_number<uint32_t>(added),
                    .removed = plain_number<uint32_t>(removed)};
    if (!rest.empty()) {
      file.path = std::string(rest);
    } else {
      // Under "-z" a rename names its old path and its new path in the two pieces that follow.
      const auto next = [&]() -> std::string {
        // A list that breaks off after the counts gives empty names instead of a read past the
        // end.
        return ++index < pieces.size() ? std::string(pieces[index]) : std::string();
      };
      file.old_path = next();
      file.path = next();
    }
    files.push_back(std::move(file));
  }
  return files;
}

// The first NUL parts the header from the file list; without one the whole record is header and
// the commit has no files.
std::optional<GitCommit> parse_record(std::string_view record) {
  const auto halves = split_once(record, nul);
  std::string_view header = halves ? halves->first : record;
  while (header.ends_with('\n')) header.remove_suffix(1);
  const auto fields = split(header, "\x1f");
  // Pieces after the seventh are ignored, so a summary "Root\x1fcut" comes out as "Root".
  if (fields.size() < 7) return std::nullopt;
  // Git gives seconds, so 1700000000 becomes 1700000000000; a time that doesn't parse becomes 0
  // and the commit is kept.
  GitCommit commit{.id = std::string(fields[0]),
                   .short_id = std::string(fields[1]),
                   .author = std::string(fields[2]),
                   .email = std::string(fields[3]),
                   .time = plain_number<uint64_t>(fields[4]).value_or(0) * 1000,
                   .summary = std::string(fields[6])};
  // A root commit has an empty parents field, which must not turn into a parent without an id.
  for (const std::string_view parent : split(fields[5], " ")) {
    if (!parent.empty()) commit.parents.emplace_back(parent);
  }
  if (halves) commit.files = parse_files(halves->second);
  return commit;
}

}  // namespace

std::vector<GitCommit> parse_git_log(std::string_view output) {
  // The records are views into this string, so it has to outlive the loop; the commits hold
  // copies.
  const std::string text = lossy_utf8(output);
  std::vector<GitCommit> commits;
  const auto records = split(text, "\x1e");
  // The format puts the separator before each commit, so the first piece is only what precedes
  // them all.
  for (size_t index = 1; index < records.size(); ++index) {
    if (auto commit = parse_record(records[index])) commits.push_back(std::move(*commit));
  }
  return commits;
}

std::vector<GitCommit> read_git_log(const GitRepo& repo, const std::optional<std::string>& path,
                                    uint64_t skip, uint64_t limit) {
  // Before the first commit HEAD names nothing, and the log would fail instead of being empty.
  if (!run_git(repo, {"rev-parse", "--verify", "--quiet", "HEAD"}).success) return {};
  // A limit of 500 still reads at most 200 commits, which matters to a caller that takes a short
  // page for the last one.
  const uint64_t page = std::min(limit, most_commits_per_page);
  // With "--follow" Git counts the skipped commits of other files too, so later pages would
  // repeat commits: the file's history is read from its start and the skipped part dropped here.
  const uint64_t count = path ? skip + page : page;
  // A signature check would run the program that the repository's settings name, and its words
  // would land among the records.
  Args args = {"log",
               "--no-show-signature",
               "-z",
               "-M",
               "--numstat",
               "--relative",
               "--diff-merges=first-parent",
               "--format=%x1e%H%x1f%h%x1f%an%x1f%ae%x1f%at%x1f%P%x1f%s",
               "--skip=" + std::to_string(path ? 0 : skip),
               "--max-count=" + std::to_string(count)};
  if (path) args.emplace_back("--follow");
  args.emplace_back("HEAD");
  // Without a path, "." confines the log to the project folder, which may lie below the
  // repository's root.
  auto commits = parse_git_log(
      run_git_classified(repo, literal_pathspec_args(std::move(args), {path.value_or(".")})));
  // With skip 3 and limit 3, six commits are read and the first three dropped; `min` keeps the
  // erase in range when the history is shorter than the skip.
  if (path)
    commits.erase(commits.begin(), commits.begin() + std::min<size_t>(skip, commits.size()));
  return commits;
}

void check_revision(std::string_view rev) {
  if (rev.starts_with("-")) throw GitError::failed("That version doesn't exist.");
}

// The "./" makes Git resolve the path from the folder it runs in, not from the repository's root,
// and "--no-textconv" keeps a configured converter from replacing the stored bytes.
std::string read_file_version(const GitRepo& repo, std::string_view rev, std::string_view path) {
  check_revision(rev);
  return run_git_classified(repo, {"show", "--no-textconv", fmt::format("{}:./{}", rev, path)});
}

std::optional<std::string> show_text(const GitRepo& repo, const std::string& rev,
                                     const std::string& path) {
  std::string bytes = read_file_version(repo, rev, path);
  if (!is_text_content(bytes)) return std::nullopt;
  return bytes;
}

Path checked_project_file(const GitRepo& repo, std::string_view relative) {
  Path target;
  try {
    target = join_project_path(repo.folder, relative);
  } catch (const Error& refusal) {
    throw GitError::failed(refusal.what());
  }
  const Path inside = target.lexically_relative(repo.folder);
  // Whole components are compared, at any depth: "sub/.git/x" is refused, ".gitignore" is not.
  if (std::ranges::find(inside, Path(".git")) != inside.end()) {
    throw GitError::failed("That path lies in Git's own folder.");
  }
  // The checks above see only the spelling; if "out" is a link to another folder, "out/x.sh" is
  // stopped here.
  if (!stays_inside(target.parent_path(), repo.folder)) {
    throw GitError::failed("the path points outside the project");
  }
  return target;
}

void restore_file(const GitRepo& repo, const std::string& rev, const std::string& path,
                  const std::string& target) {
  // Read before anything changes, so an unknown revision or path throws while the target is still
  // untouched.
  const std::string bytes = read_file_version(repo, rev, path);
  const Path file = checked_project_file(repo, target);
  // This and the next call must precede the replacement, after which the present content is gone
  // from its place.
  trash_unkept_content(repo, target);
  refuse_unreadable(repo, target, "restore");
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) throw GitError::failed(error.message());
  try {
    replace_file(file, bytes, ".restoring");
  } catch (const Error& failure) {
    throw GitError::failed(fmt::format("{}: {}", target, failure.what()));
  }
}

}  // namespace orvu::git
