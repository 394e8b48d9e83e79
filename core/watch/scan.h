#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/path.h"
#include "base/time.h"

namespace orvu {

/// What tells one state of a file from another. A folder has neither size nor time.
struct ScanEntry {
  bool folder = false;
  uint64_t size = 0;
  SystemTime modified;

  auto operator<=>(const ScanEntry&) const = default;
};

/// Entries by their "/"-separated path below the project. A key keeps the bytes of the names, UTF-8
/// or not, so it always leads back to its file.
using ProjectScan = std::map<std::string, ScanEntry, std::less<>>;

/// Whether the watcher passes over this name and all below it.
bool is_unwatched_name(std::string_view name);

/// The entry `key` and all below it, or the whole project for the empty key. Follows links, leaves
/// out by-products and what can't be read, and is bounded in depth and number like the file tree.
ProjectScan snapshot_project_tree(const Path& root, const std::string& key = "");

/// The last name of a key.
std::string_view name_in_key(std::string_view key);

}  // namespace orvu
