/*
 * Fills and inspects a scratch folder for a test. Paths are given relative to its top, and what
 * creates something first makes the folders above it, so tests can write nested files directly.
 */
#include "testing/temp_folder.h"

#include <algorithm>

#include "platform/folders.h"

namespace orvu {

// The system's temporary folder may itself be reached through a link. Resolving it first lets
// tests compare these paths with canonical ones, as `Paper::processes` does.
TempFolder::TempFolder(std::initializer_list<std::pair<std::string_view, std::string_view>> files)
    : ScratchFolder(canonical_path(std::filesystem::temp_directory_path()), "orvu-") {
  for (const auto& [relative, contents] : files) write(relative, contents);
}

Path TempFolder::write(const Path& relative, std::string_view contents) const {
  folder(relative.parent_path());
  write_scratch_file(path() / relative, contents);
  return path() / relative;
}

Path TempFolder::write_script(const Path& relative, std::string_view shell_commands) const {
  const Path script = write(relative, fmt::format("#!/bin/sh\n{}\n", shell_commands));
  make_executable(script);
  return script;
}

// The target is stored as given: it needn't exist, and a relative one counts from the link's own
// folder.
Path TempFolder::link(const Path& relative, const Path& target) const {
  folder(relative.parent_path());
  std::filesystem::create_symlink(target, path() / relative);
  return path() / relative;
}

Path TempFolder::folder(const Path& relative) const {
  create_folders(path() / relative);
  return path() / relative;
}

std::string TempFolder::read(const Path& relative) const {
  return read_file(path() / relative);
}

bool TempFolder::has(const Path& relative) const {
  return entry_exists(path() / relative);
}

std::vector<std::string> TempFolder::files(const Path& relative) const {
  const Path top = path() / relative;
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    // `is_directory` follows links, so a link to a folder is caught first and listed like a file.
    // The iterator doesn't enter it. Empty folders leave no trace in the result.
    if (entry.is_symlink() || !entry.is_directory()) {
      found.push_back(entry.path().lexically_relative(top));
    }
  }
  // The iterator gives entries in no specified order.
  std::ranges::sort(found);
  return found;
}

}  // namespace orvu
