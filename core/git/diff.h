#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "git/change.h"
#include "git/run.h"

// The line-by-line changes of one file.

namespace orvu::git {

enum class DiffLineKind { Context, Added, Removed };

constexpr auto enum_names(DiffLineKind) {
  return std::array{"context", "added", "removed"};
}

struct DiffLine {
  DiffLineKind kind = DiffLineKind::Context;
  /// Without its marker and without carriage returns at its end.
  std::string text;
  std::optional<uint32_t> old_number;
  std::optional<uint32_t> new_number;

  static constexpr auto record() {
    return Record{"DiffLine", Field{"kind", &DiffLine::kind}, Field{"text", &DiffLine::text},
                  Field{"old", &DiffLine::old_number}, Field{"new", &DiffLine::new_number}};
  }
};

struct DiffHunk {
  uint32_t old_start = 0;
  uint32_t old_lines = 0;
  uint32_t new_start = 0;
  uint32_t new_lines = 0;
  std::vector<DiffLine> lines;

  static constexpr auto record() {
    using Self = DiffHunk;
    return Record{"DiffHunk",
                  Field{"oldStart", &Self::old_start},
                  Field{"oldLines", &Self::old_lines},
                  Field{"newStart", &Self::new_start},
                  Field{"newLines", &Self::new_lines},
                  Field{"lines", &Self::lines}};
  }
};

struct FileDiff {
  std::string path;
  std::optional<std::string> old_path;
  bool binary = false;
  /// Lines past the cap were left out.
  bool truncated = false;
  std::vector<DiffHunk> hunks;

  static constexpr auto record() {
    using Self = FileDiff;
    return Record{"FileDiff",
                  Field{"path", &Self::path},
                  Field{"oldPath", &Self::old_path},
                  Field{"binary", &Self::binary},
                  Field{"truncated", &Self::truncated},
                  Field{"hunks", &Self::hunks}};
  }
};

inline constexpr size_t most_diff_lines = 20'000;

/// One entry for each file of Git's unified output.
std::vector<FileDiff> parse_unified_diff(std::string_view output);

/// The path on a "---", "+++" or rename line, unquoted and without `prefix`.
std::string parse_diff_path(std::string_view text, std::string_view prefix);

/// "5,2" of a hunk header, as start and count.
std::pair<uint32_t, uint32_t> parse_hunk_range(std::string_view text);

/// A change of the status against the last commit. A new file, and every file before the first
/// commit, is shown whole as added lines.
FileDiff diff_change(const GitRepo& repo, const Change& change);

/// What `rev` changed in one file, against its first parent.
FileDiff diff_commit_file(const GitRepo& repo, const std::string& rev, const std::string& path,
                          const std::optional<std::string>& old_path);

}  // namespace orvu::git
