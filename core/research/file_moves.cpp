#include "research/file_moves.h"

#include <cerrno>
#include <ranges>

#include "platform/folders.h"
#include "research/store_writer.h"

namespace orvu {

std::vector<std::string> list_files_recursive(const Path& folder) {
  std::vector<std::string> files;
  for (const auto& [name, kind] : list_folder(folder)) {
    if (kind != FileKind::Folder) {
      files.push_back(name);
      continue;
    }
    for (const std::string& file : list_files_recursive(folder / name)) {
      files.push_back(name + "/" + file);
    }
  }
  return files;
}

void move_file(const Path& source, const Path& target) {
  create_folder_of(target);
  try {
    rename_retrying(source, target);
  } catch (const FileError& error) {
    if (error.code() != EXDEV) throw;
    copy_file_with_saving_temp(source, target);
    // Synchronisation reads a new time as an edit.
    set_modified_time(target, read_file_info(source).modified);
    remove_file(source);
  }
}

FileMoves::~FileMoves() {
  for (auto move = done_.rbegin(); move != done_.rend(); ++move) {
    // The failure that led here is the one to report; a file that can't go back stays whole.
    attempt([&] { move_file(move->second, move->first); });
  }
}

void FileMoves::move(const Path& source, const Path& target) {
  move_file(source, target);
  done_.emplace_back(source, target);
}

}  // namespace orvu
