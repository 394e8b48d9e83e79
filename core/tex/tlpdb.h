#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"

// TeX Live's package database.

namespace orvu {

struct TlpdbRecord {
  std::string name;
  std::string category;
  std::string description;
  /// The names of the files that TeX reads, without their folders.
  std::vector<std::string> run_files;
};

/// The database of the distribution whose programs are in `bin`.
std::optional<Path> find_tlpdb(const Path& bin);

/// The records in order, without those of single platforms; none when the file can't be read.
std::vector<TlpdbRecord> read_tlpdb(const Path& file);

}  // namespace orvu
