#pragma once

#include <optional>
#include <string>

#include "base/path.h"
#include "base/record.h"

namespace orvu {

/// Why a text was kept: it was saved, was about to be replaced, or gave way to an outside change.
enum class SnapshotReason { Save, Restore, External };
constexpr auto enum_names(SnapshotReason) {
  return std::array{"save", "restore", "external"};
}

/// One recorded version of a file.
struct Snapshot {
  std::string id;
  /// The path as the interface gave it: a key, never opened.
  std::string file;
  /// Milliseconds since 1970.
  uint64_t time = 0;
  uint64_t size = 0;
  SnapshotReason reason = SnapshotReason::Save;
  /// The name of the file that holds the text.
  std::optional<std::string> object;
  /// Only in the answer of the recording that found the index damaged: the folder where the texts
  /// of the versions it listed were set aside. No index holds it.
  std::optional<Path> set_aside;

  static constexpr auto record() {
    return Record{"Snapshot",
                  Field{"id", &Snapshot::id},
                  Field{"file", &Snapshot::file},
                  Field{"time", &Snapshot::time},
                  Field{"size", &Snapshot::size},
                  Field{"reason", &Snapshot::reason},
                  Field{"object", &Snapshot::object}.omitted_when_empty(),
                  Field{"setAside", &Snapshot::set_aside}.omitted_when_empty()};
  }
};

}  // namespace orvu
