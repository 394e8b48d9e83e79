/*
 * Turns Git's diff output, or the bytes of a file that has nothing to compare with, into FileDiff
 * values with numbered lines. Both public diff functions build a Git command with fixed options,
 * pass its output through parse_unified_diff, and pick the section that belongs to the requested
 * file. DiffParser reads that output line by line and keeps its position between calls. Paths and
 * lines are copied into the result, and the number of lines is capped.
 */
#include "git/diff.h"

#include <charconv>

#include "base/text.h"
#include "base/utf8.h"
#include "git/guard.h"
#include "git/history.h"
#include "platform/files.h"

namespace orvu::git {
namespace {

constexpr size_t binary_probe_bytes = 8000;

// Git's own settings may name other prefixes, and the parser needs these.
const Args fixed_prefixes = {"--src-prefix=a/", "--dst-prefix=b/"};

std::string_view without_carriage_returns(std::string_view line) {
  while (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// An optional plus, then digits to the very end. Empty text, trailing characters or a value beyond
// 32 bits give nothing, and the callers choose the fallback.
std::optional<uint32_t> read_number(std::string_view text) {
  consume_prefix(text, "+");
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view without_leading(std::string_view text, char mark) {
  while (!text.empty() && text.front() == mark) text.remove_prefix(1);
  return text;
}

// Takes the lines of one output in order; each "diff" line opens an entry and the lines after it
// fill that entry. Call finish once at the end: it settles the paths and moves the entries out.
class DiffParser {
 public:
  void line(std::string_view line) {
    if (line.starts_with("diff --git ") || line.starts_with("diff --cc ") ||
        line.starts_with("diff --combined ")) {
      entries_.emplace_back();
      in_hunk_ = false;
      return;
    }
    // Text before the first section belongs to no file.
    if (entries_.empty()) return;
    FileDiff& entry = entries_.back();
    // Headers are looked for only outside hunks. A removed line with the text "-- x" arrives as
    // "--- x" and would otherwise overwrite the path.
    if (!in_hunk_ && header(entry, line)) return;
    // Content lines start with a mark column, so this can only be the next hunk. The "@@@" of a
    // combined diff doesn't match, and such a section gets no hunks.
    if (line.starts_with("@@ ")) return hunk_header(entry, line.substr(3));
    if (in_hunk_) hunk_line(entry, line);
  }

  std::vector<FileDiff> finish() && {
    for (FileDiff& entry : entries_) {
      // A deleted file has /dev/null as its new name. For gone.tex the path is empty here and is
      // taken from the old name; the next step then drops the old name as equal. What remains in
      // old_path is a real rename, so the two steps can't be swapped.
      if (entry.path.empty() && entry.old_path && !entry.old_path->empty())
        entry.path = *entry.old_path;
      if (entry.old_path == entry.path) entry.old_path.reset();
    }
    return std::move(entries_);
  }

 private:
  static bool header(FileDiff& entry, std::string_view line) {
    std::string_view rest = line;
    if (consume_prefix(rest, "--- ")) {
      if (rest != "/dev/null") entry.old_path = parse_diff_path(rest, "a/");
    } else if (consume_prefix(rest, "+++ ")) {
      if (rest != "/dev/null") entry.path = parse_diff_path(rest, "b/");
    } else if (consume_prefix(rest, "rename from ")) {
      // Rename lines carry no a/ or b/ prefix. A rename without edits has no "---" and "+++"
      // lines, so its names come from here alone.
      entry.old_path = parse_diff_path(rest, "");
    } else if (consume_prefix(rest, "rename to ")) {
      entry.path = parse_diff_path(rest, "");
    } else if (line.starts_with("Binary files ") || line == "GIT binary patch") {
      entry.binary = true;
    } else {
      return false;
    }
    return true;
  }

  void hunk_header(FileDiff& entry, std::string_view ranges) {
    // "-12,3 +14,5 @@" gives old lines from 12, three of them, and new lines from 14, five of
    // them. A missing range falls back to start 0.
    const auto pieces = split(ranges, " ");
    const auto [old_start, old_lines] =
        parse_hunk_range(without_leading(!pieces.empty() ? pieces[0] : "-0", '-'));
    const auto [new_start, new_lines] =
        parse_hunk_range(without_leading(pieces.size() > 1 ? pieces[1] : "+0", '+'));
    entry.hunks.push_back({old_start, old_lines, new_start, new_lines, {}});
    old_number_ = old_start;
    new_number_ = new_start;
    in_hunk_ = true;
  }

  void hunk_line(FileDiff& entry, std::string_view line) {
    const char mark = line.empty() ? '\0' : line.front();
    // Git's note about a missing newline at the end of the file is no line of either version and
    // takes no number.
    if (mark == '\\') return;
    DiffLine parsed;
    if (mark == ' ') {
      parsed = {DiffLineKind::Context, {}, old_number_, new_number_};
    } else if (mark == '+') {
      parsed = {DiffLineKind::Added, {}, std::nullopt, new_number_};
    } else if (mark == '-') {
      parsed = {DiffLineKind::Removed, {}, old_number_, std::nullopt};
    } else {
      // Any other start ends the hunk, including the empty piece that follows the last newline of
      // the output.
      in_hunk_ = false;
      return;
    }
    // The count runs over all files of one output and isn't reset per entry. Later hunks still get
    // their ranges, but no lines.
    if (lines_ >= most_diff_lines) {
      entry.truncated = true;
      return;
    }
    // A context line advances both counters, an added line just the new one, a removed line just
    // the old one.
    if (parsed.old_number) ++old_number_;
    if (parsed.new_number) ++new_number_;
    parsed.text = std::string(without_carriage_returns(line.substr(1)));
    entry.hunks.back().lines.push_back(std::move(parsed));
    ++lines_;
  }

  std::vector<FileDiff> entries_;
  bool in_hunk_ = false;
  uint32_t old_number_ = 0;
  uint32_t new_number_ = 0;
  size_t lines_ = 0;
};

FileDiff empty_diff(const std::string& path, const std::optional<std::string>& old_path = {}) {
  return {.path = path, .old_path = old_path};
}

/// A new file as one hunk of added lines. A link is shown as the text of its target.
FileDiff whole_file_diff(const GitRepo& repo, const std::string& path) {
  const Path file = checked_project_file(repo, path);
  std::string bytes;
  std::error_code error;
  // Asked first, because opening a link would read the file it points to.
  if (std::filesystem::is_symlink(file, error)) {
    bytes = std::filesystem::read_symlink(file, error).string();
  } else {
    try {
      bytes = read_file(file);
    } catch (const Error& failure) {
      throw GitError::failed(failure.what());
    }
  }
  if (error) throw GitError::failed(error.message());
  FileDiff diff = empty_diff(path);
  // Only a NUL makes a new file binary here. Other bytes that aren't valid UTF-8 are converted and
  // shown as text.
  if (std::string_view(bytes).substr(0, binary_probe_bytes).find('\0') != std::string_view::npos) {
    diff.binary = true;
    return diff;
  }
  const std::string text = lossy_utf8(bytes);
  DiffHunk hunk{.new_start = 1};
  std::string_view rest = text;
  // A final newline starts no further line: "a\nb\n" gives two lines, and an empty file gives no
  // hunk at all.
  while (!rest.empty()) {
    // Checked while text is still left, so a file of exactly the permitted length isn't marked as
    // truncated.
    if (hunk.lines.size() == most_diff_lines) {
      diff.truncated = true;
      break;
    }
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const auto number = static_cast<uint32_t>(hunk.lines.size() + 1);
    hunk.lines.push_back(
        {DiffLineKind::Added, std::string(without_carriage_returns(line)), std::nullopt, number});
  }
  // This counts the lines kept, so for a truncated file it is the limit and not the file's full
  // length.
  hunk.new_lines = static_cast<uint32_t>(hunk.lines.size());
  if (!hunk.lines.empty()) diff.hunks.push_back(std::move(hunk));
  return diff;
}

Args with_fixed_prefixes(Args args) {
  // The options go right behind the subcommand: {"diff", "-M"} becomes "diff", the two prefixes,
  // "-M".
  args.insert(args.begin() + 1, fixed_prefixes.begin(), fixed_prefixes.end());
  return args;
}

}  // namespace

std::vector<FileDiff> parse_unified_diff(std::string_view output) {
  // The pieces handed to the parser are views into this string, so it has to live until the parser
  // is done.
  const std::string text = lossy_utf8(output);
  DiffParser parser;
  for (const std::string_view line : split(text, "\n")) parser.line(line);
  return std::move(parser).finish();
}

// Git ends some names with a tab and puts unusual ones in quotes with escapes. The quoted name
// "b/\303\274.tex" with prefix "b/" becomes the bytes C3 BC plus ".tex", which is ü.tex.
std::string parse_diff_path(std::string_view text, std::string_view prefix) {
  while (text.ends_with('\t')) text.remove_suffix(1);
  std::string path;
  if (text.size() > 1 && text.front() == '"' && text.back() == '"') {
    const std::string_view quoted = text.substr(1, text.size() - 2);
    std::string bytes;
    for (size_t index = 0; index < quoted.size(); ++index) {
      const char character = quoted[index];
      if (character != '\\') {
        bytes += character;
        continue;
      }
      if (++index == quoted.size()) break;
      const char escaped = quoted[index];
      if (escaped >= '0' && escaped <= '7') {
        unsigned value = 0;
        size_t digits = 0;
        // Reads up to three octal digits and leaves index behind the last one. The step back
        // afterwards makes up for the increment of the outer loop.
        while (digits < 3 && index < quoted.size() && quoted[index] >= '0' &&
               quoted[index] <= '7') {
          value = value * 8 + static_cast<unsigned>(quoted[index++] - '0');
          ++digits;
        }
        --index;
        bytes += static_cast<char>(value % 256);
      } else {
        bytes += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
      }
    }
    // Converted only once all bytes are collected, since one character may be spread over several
    // escapes.
    path = lossy_utf8(bytes);
  } else {
    path = std::string(text);
  }
  // The prefix stands inside the quotes, so it can be removed only after unquoting.
  if (path.starts_with(prefix)) path.erase(0, prefix.size());
  return path;
}

// "12,3" gives 12 and 3. Git leaves out a count of one, so "12" gives 12 and 1.
std::pair<uint32_t, uint32_t> parse_hunk_range(std::string_view text) {
  const auto halves = split_once(text, ",");
  const std::string_view start = halves ? halves->first : text;
  const std::string_view count = halves ? halves->second : "1";
  return {read_number(start).value_or(0), read_number(count).value_or(1)};
}

FileDiff diff_change(const GitRepo& given, const Change& change) {
  // The files as the status sees them: through no monitor or filter that the repository names.
  const GitRepo repo = without_own_programs(given);
  if (change.kind == ChangeKind::Untracked) return whole_file_diff(repo, change.path);
  // Before the first commit there is no HEAD to compare with, so the file is shown as entirely
  // new.
  if (!run_git(repo, {"rev-parse", "--verify", "--quiet", "HEAD"}).success) {
    return whole_file_diff(repo, change.path);
  }
  std::vector<std::string> paths = {change.path};
  // Git can pair a rename only if both names are within the requested paths; with the new name
  // alone the file would look added.
  if (change.old_path) paths.push_back(*change.old_path);
  // The file's own text: a conversion would run a program that the repository's settings name.
  const auto entries = parse_unified_diff(run_git_classified(
      repo, literal_pathspec_args(with_fixed_prefixes({"diff", "--no-ext-diff", "--no-textconv",
                                                       "--no-color", "--relative", "-M", "HEAD"}),
                                  paths)));
  // Git prints no section when the file equals its version in HEAD.
  if (entries.empty()) return empty_diff(change.path);
  FileDiff diff = entries.back();
  // A binary file's section names no path.
  if (diff.path.empty()) diff.path = change.path;
  if (change.kind == ChangeKind::Renamed && !diff.old_path) diff.old_path = change.old_path;
  return diff;
}

// A merge commit is compared with its first parent, which yields ordinary "@@" hunks that the
// parser can read.
FileDiff diff_commit_file(const GitRepo& repo, const std::string& rev, const std::string& path,
                          const std::optional<std::string>& old_path) {
  // The revision is placed among Git's options, so it is checked before the command is built.
  check_revision(rev);
  std::vector<std::string> paths = {path};
  if (old_path) paths.push_back(*old_path);
  // The file's own text, and no signature check: either would run a program that the repository's
  // settings name.
  auto entries = parse_unified_diff(run_git_classified(
      repo, literal_pathspec_args(
                with_fixed_prefixes({"show", "--format=", "--no-show-signature", "--no-ext-diff",
                                     "--no-textconv", "--no-color", "--relative", "-M",
                                     "--diff-merges=first-parent", rev}),
                paths)));
  // The output may hold a section for the old name as well, so the match is by path and not by
  // position.
  for (FileDiff& entry : entries) {
    if (entry.path == path) return std::move(entry);
  }
  // Git names no path for a binary file that wasn't renamed: it is the file that was asked for.
  for (FileDiff& entry : entries) {
    if (entry.path.empty() && entry.binary) {
      entry.path = path;
      entry.old_path = old_path;
      return std::move(entry);
    }
  }
  // Reached when the commit doesn't touch the path, or when its section names no path and isn't
  // binary, as with a change of file mode alone.
  return empty_diff(path, old_path);
}

}  // namespace orvu::git
