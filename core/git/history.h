#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "git/run.h"

// The past of a project: its commits, and its files as they were in them.

namespace orvu::git {

struct CommitFile {
  /// Relative to the project folder; for a rename the new path.
  std::string path;
  std::optional<std::string> old_path;
  /// Nothing for content that isn't text.
  std::optional<uint32_t> added;
  std::optional<uint32_t> removed;

  static constexpr auto record() {
    using Self = CommitFile;
    return Record{"CommitFile", Field{"path", &Self::path}, Field{"oldPath", &Self::old_path},
                  Field{"added", &Self::added}, Field{"removed", &Self::removed}};
  }
};

struct GitCommit {
  std::string id;
  std::string short_id;
  std::string author;
  std::string email;
  /// The author's time in milliseconds since 1970.
  uint64_t time = 0;
  std::vector<std::string> parents;
  std::string summary;
  /// Against the first parent, for a merge too.
  std::vector<CommitFile> files;

  static constexpr auto record() {
    using Self = GitCommit;
    return Record{"GitCommit",
                  Field{"id", &Self::id},
                  Field{"short", &Self::short_id},
                  Field{"author", &Self::author},
                  Field{"email", &Self::email},
                  Field{"time", &Self::time},
                  Field{"parents", &Self::parents},
                  Field{"summary", &Self::summary},
                  Field{"files", &Self::files}};
  }
};

inline constexpr uint64_t most_commits_per_page = 200;

/// Reads the output of the log that `read_git_log` asks for; records it can't read are left out.
std::vector<GitCommit> parse_git_log(std::string_view output);

/// The commits that touched the project, or one file of it across its renames, newest first.
/// Empty before the first commit.
std::vector<GitCommit> read_git_log(const GitRepo& repo, const std::optional<std::string>& path,
                                    uint64_t skip, uint64_t limit);

/// A revision that Git would read as an option is refused.
void check_revision(std::string_view rev);

/// The file's bytes as they are stored in `rev`.
std::string read_file_version(const GitRepo& repo, std::string_view rev, std::string_view path);

/// The file's text in `rev`; nothing when it isn't text.
std::optional<std::string> show_text(const GitRepo& repo, const std::string& rev,
                                     const std::string& path);

/// The place in the project that `relative` names. Refuses a place outside the project, also
/// through a link, and one in Git's own folder.
Path checked_project_file(const GitRepo& repo, std::string_view relative);

/// Puts the file as it is in `rev` at `target`, atomically and keeping the mode of a file there.
/// Refuses a file there that Orvu can't read, of which no copy could be kept.
void restore_file(const GitRepo& repo, const std::string& rev, const std::string& path,
                  const std::string& target);

}  // namespace orvu::git
