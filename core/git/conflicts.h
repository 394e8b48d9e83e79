#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/record.h"
#include "git/run.h"

// One conflicted file of a merge under way, and the ways to settle it.

namespace orvu::git {

/// The object ids of one path's unmerged entries.
struct ConflictStages {
  std::optional<std::string> base;
  std::optional<std::string> ours;
  std::optional<std::string> theirs;

  bool any() const { return base || ours || theirs; }
};

/// Reads the output of "ls-files -u -z"; records it can't read are left out.
ConflictStages parse_unmerged_stages(std::string_view output);

enum class ConflictKind { Text, BothAdded, DeletedByUs, DeletedByThem, Binary };

constexpr auto enum_names(ConflictKind) {
  return std::array{"text", "bothAdded", "deletedByUs", "deletedByThem", "binary"};
}

/// The newest commit of the merged side that touched the file.
struct IncomingCommit {
  std::string author;
  /// Milliseconds since 1970.
  uint64_t time = 0;
  std::string summary;
  std::string short_id;

  static constexpr auto record() {
    using Self = IncomingCommit;
    return Record{"IncomingCommit", Field{"author", &Self::author}, Field{"time", &Self::time},
                  Field{"summary", &Self::summary}, Field{"short", &Self::short_id}};
  }
};

struct GitConflict {
  std::string path;
  ConflictKind kind = ConflictKind::Text;
  /// The texts of the three versions; nothing for a side without one, and for binary files.
  std::optional<std::string> base;
  std::optional<std::string> ours;
  std::optional<std::string> theirs;
  /// The file as it is now; nothing when it can't be read, and for binary files.
  std::optional<std::string> working;
  std::optional<IncomingCommit> incoming;

  static constexpr auto record() {
    using Self = GitConflict;
    return Record{"GitConflict",
                  Field{"path", &Self::path},
                  Field{"kind", &Self::kind},
                  Field{"base", &Self::base},
                  Field{"ours", &Self::ours},
                  Field{"theirs", &Self::theirs},
                  Field{"working", &Self::working},
                  Field{"incoming", &Self::incoming}};
  }
};

enum class ConflictSide { Ours, Theirs, Delete };

constexpr auto enum_names(ConflictSide) {
  return std::array{"ours", "theirs", "delete"};
}

/// Whether a version is text: valid UTF-8 without a NUL among its first 8,000 bytes.
bool is_text_content(std::string_view bytes);

/// The versions of a conflicted file. A path with only a base (both sides removed or renamed
/// it) reads as deleted by us with neither side, so that it can still be settled by deleting it.
GitConflict read_conflict(const GitRepo& repo, const std::string& path);

/// Keeps one whole side of a conflicted file, or removes it. Fails for a path with no conflict.
void resolve_side(const GitRepo& repo, const std::string& path, ConflictSide side);

/// Records the file as it is in the work tree, or its removal when it is gone.
void mark_resolved(const GitRepo& repo, const std::string& path);

/// Gives the repository back the state it had before the merge.
void abort_merge(const GitRepo& repo);

}  // namespace orvu::git
