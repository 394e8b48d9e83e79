#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "history/snapshot.h"

// A project's history lies outside it, in a folder of its own: "index.json" lists the snapshots,
// and "objects" holds one file for each distinct text.

namespace orvu {

class HistoryError : public Error {
 public:
  enum Kind { NotFound, Io, Damaged };

  static HistoryError not_found();
  static HistoryError io(const FileError& cause);
  static HistoryError damaged(const Path& index, const JsonError& fault);

  Kind kind() const { return kind_; }

 private:
  HistoryError(Kind kind, const std::string& message) : Error(message), kind_(kind) {}

  Kind kind_;
};

struct HistoryStore {
  Path folder;
  Path project;
  /// How many bytes of objects are kept.
  uint64_t budget = 200 * 1024 * 1024;

  Path index_file() const { return folder / "index.json"; }
  Path objects_folder() const { return folder / "objects"; }
};

struct HistoryIndex {
  /// Only for people who look at the file.
  std::string project;
  /// The number of the last id issued.
  uint64_t next = 0;
  /// Oldest first.
  std::vector<Snapshot> entries;

  static constexpr auto record() {
    return Record{"Index", Field{"project", &HistoryIndex::project}.defaulted(),
                  Field{"next", &HistoryIndex::next}.defaulted(),
                  Field{"entries", &HistoryIndex::entries}.defaulted()};
  }
};

/// The store of `project`, by whichever link that is reached. Creates nothing.
HistoryStore resolve_history_store(const Path& project);

/// The name of the store of the canonical folder `project`, which is called `name`.
std::string history_store_name(std::string_view name, std::string_view project);

/// The first name to try for an object with these contents.
std::string history_object_name(std::string_view contents);

/// An empty index when there is none yet. Throws `HistoryError`.
HistoryIndex load_history_index(const HistoryStore& store);

/// The index of one store as last read or written, so that an index file that still holds the
/// same bytes is not parsed again: a large history takes longer to parse than to record into.
class HistoryIndexCache {
 public:
  /// As `load_history_index`.
  HistoryIndex load(const HistoryStore& store);

  /// After `text`, the JSON of `index`, was written to the store's index file.
  void remember(const HistoryStore& store, std::string text, HistoryIndex index);

 private:
  Path file_;
  std::string text_;
  HistoryIndex index_;
};

/// The text of an object. Throws `HistoryError`.
std::string read_history_object(const HistoryStore& store, const std::string& name);

}  // namespace orvu
