#include "testing/temp_folder.h"

#include <algorithm>

#include "base/encoding.h"
#include "base/hash.h"
#include "platform/folders.h"

namespace orvu {

TempFolder::TempFolder(std::initializer_list<std::pair<std::string_view, std::string_view>> files)
    : path_(canonical_path(std::filesystem::temp_directory_path()) /
            ("orvu-" + hex_encode(random_bytes(6)))) {
  create_folder(path_);
  for (const auto& [relative, contents] : files) write(relative, contents);
}

TempFolder::~TempFolder() {
  attempt([&] { remove_dir_all_retrying(path_); });
}

Path TempFolder::write(const Path& relative, std::string_view contents) const {
  folder(relative.parent_path());
  write_scratch_file(path_ / relative, contents);
  return path_ / relative;
}

Path TempFolder::write_script(const Path& relative, std::string_view shell_commands) const {
  const Path script = write(relative, fmt::format("#!/bin/sh\n{}\n", shell_commands));
  make_executable(script);
  return script;
}

Path TempFolder::link(const Path& relative, const Path& target) const {
  folder(relative.parent_path());
  std::filesystem::create_symlink(target, path_ / relative);
  return path_ / relative;
}

Path TempFolder::folder(const Path& relative) const {
  create_folders(path_ / relative);
  return path_ / relative;
}

std::string TempFolder::read(const Path& relative) const {
  return read_file(path_ / relative);
}

bool TempFolder::has(const Path& relative) const {
  return entry_exists(path_ / relative);
}

std::vector<std::string> TempFolder::files(const Path& relative) const {
  const Path top = path_ / relative;
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    if (entry.is_symlink() || !entry.is_directory()) {
      found.push_back(entry.path().lexically_relative(top));
    }
  }
  std::ranges::sort(found);
  return found;
}

}  // namespace orvu
