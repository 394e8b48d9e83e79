/*
 * Reads and settles one conflicted path by running Git and interpreting its index. The unmerged
 * stages come first: they say whether there is a conflict at all, which versions exist, and which
 * object ids to load. The same lookup guards resolve_side, so a path that is already settled is
 * refused before anything is changed. Nothing is cached between calls; the state lives in the
 * repository's index, its work tree and MERGE_HEAD.
 */
#include "git/conflicts.h"

#include <charconv>
#include <filesystem>

#include "base/text.h"
#include "base/utf8.h"
#include "git/fields.h"
#include "git/repository.h"
#include "platform/files.h"

namespace orvu::git {
namespace {

constexpr size_t text_probe_bytes = 8000;

// The whole text must be one number that fits: "+12" gives 12, while "", "12x" and an overflow
// give nothing. The plus is taken off first because from_chars doesn't accept one.
std::optional<uint64_t> plain_number(std::string_view text) {
  consume_prefix(text, "+");
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

ConflictStages read_stages(const GitRepo& repo, const std::string& path) {
  return parse_unmerged_stages(
      run_git_classified(repo, literal_pathspec_args({"ls-files", "-u", "-z"}, {path})));
}

GitError no_conflicts(const std::string& path) {
  return GitError::failed(path + " has no conflicts anymore.");
}

// A missing stage stays nothing, which differs from an empty file, whose version is an empty
// string.
std::optional<std::string> blob(const GitRepo& repo, const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  return run_git_classified(repo, {"cat-file", "blob", *id});
}

std::optional<IncomingCommit> read_incoming(const GitRepo& repo, const std::string& path) {
  std::error_code error;
  // Git keeps MERGE_HEAD only while a merge is under way, so conflicts of another origin, such as
  // a rebase, have no incoming commit.
  if (!std::filesystem::exists(git_folder(repo) / "MERGE_HEAD", error)) return std::nullopt;
  // Read unasked during a merge: no signature check, which runs the program that the settings name.
  const std::string output = lossy_utf8(run_git_classified(
      repo, literal_pathspec_args({"log", "-1", "--no-show-signature",
                                   "--format=%an%x1f%at%x1f%s%x1f%h", "MERGE_HEAD"},
                                  {path})));
  const auto fields = split_fields<4>(trim_end(output), "\x1f");
  if (!fields) return std::nullopt;
  const auto& [author, seconds, summary, short_id] = *fields;
  // Git gives seconds: 1600000000 becomes 1600000000000. A time that can't be read becomes 0.
  const uint64_t time = plain_number(seconds).value_or(0) * 1000;
  return IncomingCommit{std::string(author), time, std::string(summary), std::string(short_id)};
}

void remove_path(const GitRepo& repo, const std::string& path) {
  run_git_classified(
      repo, literal_pathspec_args({"rm", "--quiet", "--force", "--ignore-unmatch"}, {path}));
}

// The checkout must come first, since it picks from the unmerged stages and the add replaces them
// with a single settled entry. Without the add the path would stay conflicted.
void keep_side(const GitRepo& repo, const std::string& path, const char* option) {
  run_git_classified(repo, literal_pathspec_args({"checkout", option}, {path}));
  run_git_classified(repo, literal_pathspec_args({"add"}, {path}));
}

}  // namespace

ConflictStages parse_unmerged_stages(std::string_view output) {
  const std::string text = lossy_utf8(output);
  ConflictStages stages;
  // Each record looks like "100644 bbb 2", a tab, then the path. Only the part before the tab is
  // split, as a path may hold spaces. Paths aren't compared, so the listing must be of a single
  // one.
  for (const std::string_view record : split(text, nul)) {
    const auto tab = record.find('\t');
    if (tab == std::string_view::npos) continue;
    const auto fields = split(record.substr(0, tab), " ");
    if (fields.size() < 3) continue;
    const auto stage = plain_number(fields[2]);
    if (!stage) continue;
    // Git numbers the stages 1 for the common base, 2 for our side and 3 for theirs; another
    // number fills no slot.
    std::optional<std::string>* slot = *stage == 1   ? &stages.base
                                       : *stage == 2 ? &stages.ours
                                       : *stage == 3 ? &stages.theirs
                                                     : nullptr;
    if (slot) *slot = std::string(fields[1]);
  }
  return stages;
}

bool is_text_content(std::string_view bytes) {
  // NUL is valid UTF-8, hence the separate search. One that comes after the probed bytes doesn't
  // make the content binary.
  return bytes.substr(0, text_probe_bytes).find('\0') == std::string_view::npos &&
         is_valid_utf8(bytes);
}

GitConflict read_conflict(const GitRepo& repo, const std::string& path) {
  const ConflictStages stages = read_stages(repo, path);
  if (!stages.any()) throw no_conflicts(path);
  GitConflict conflict{.path = path};
  auto base = blob(repo, stages.base);
  auto ours = blob(repo, stages.ours);
  auto theirs = blob(repo, stages.theirs);
  const auto is_binary = [](const std::optional<std::string>& version) {
    return version && !is_text_content(*version);
  };
  // One binary version is enough to withhold all the texts, even if the others are readable.
  if (is_binary(base) || is_binary(ours) || is_binary(theirs)) {
    conflict.kind = ConflictKind::Binary;
  } else {
    // The order decides when several versions are missing. A path with only our version reads as
    // deleted by them, and a missing base counts only when both sides exist.
    conflict.kind = !ours     ? ConflictKind::DeletedByUs
                    : !theirs ? ConflictKind::DeletedByThem
                    : !base   ? ConflictKind::BothAdded
                              : ConflictKind::Text;
    conflict.base = std::move(base);
    conflict.ours = std::move(ours);
    conflict.theirs = std::move(theirs);
    if (auto working = try_read_file(repo.folder / path)) conflict.working = lossy_utf8(*working);
  }
  conflict.incoming = read_incoming(repo, path);
  return conflict;
}

void resolve_side(const GitRepo& repo, const std::string& path, ConflictSide side) {
  // Without an unmerged entry the file holds whatever the user made of it: nothing to remove.
  const ConflictStages stages = read_stages(repo, path);
  if (!stages.any()) throw no_conflicts(path);
  // A chosen side without a version has deleted the file, so keeping that side falls through to
  // the removal below.
  if (side == ConflictSide::Ours && stages.ours) return keep_side(repo, path, "--ours");
  if (side == ConflictSide::Theirs && stages.theirs) return keep_side(repo, path, "--theirs");
  remove_path(repo, path);
}

void mark_resolved(const GitRepo& repo, const std::string& path) {
  std::error_code error;
  // The link itself is examined, so one whose target is missing still counts as present.
  const bool present = std::filesystem::symlink_status(repo.folder / path, error).type() !=
                       std::filesystem::file_type::not_found;
  if (present && !error) {
    run_git_classified(repo, literal_pathspec_args({"add"}, {path}));
  } else {
    // Only the index entry goes, as there is no file left to delete. A path that the index doesn't
    // know is no failure.
    run_git_classified(
        repo, literal_pathspec_args({"rm", "--cached", "--quiet", "--ignore-unmatch"}, {path}));
  }
}

void abort_merge(const GitRepo& repo) {
  // Git refuses this when no merge is under way, and that reaches the caller as an error.
  run_git_classified(repo, {"merge", "--abort"});
}

}  // namespace orvu::git
