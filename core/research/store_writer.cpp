#include "research/store_writer.h"

#include "platform/folders.h"

namespace orvu {
namespace {

constexpr std::string_view temporary_suffix = ".saving";

}  // namespace

void write_file_with_saving_temp(const Path& target, std::string_view bytes,
                                 const WriteNotice& notice) {
  create_folder_of(target);
  if (notice) notice(target, bytes);
  replace_file(target, bytes, temporary_suffix);
}

std::vector<std::exception_ptr> write_files_with_saving_temp(std::span<const Replacement> files,
                                                             const WriteNotice& notice) {
  std::vector<std::exception_ptr> failures(files.size());
  std::vector<Replacement> ready;
  std::vector<size_t> positions;
  for (size_t index = 0; index < files.size(); ++index) {
    try {
      create_folder_of(files[index].target);
      if (notice) notice(files[index].target, files[index].bytes);
      ready.push_back(files[index]);
      positions.push_back(index);
    } catch (...) {
      failures[index] = std::current_exception();
    }
  }
  const auto written = replace_files(ready, temporary_suffix);
  for (size_t index = 0; index < ready.size(); ++index) failures[positions[index]] = written[index];
  return failures;
}

void copy_file_with_saving_temp(const Path& source, const Path& target) {
  create_folder_of(target);
  replace_file_with_copy(target, source, temporary_suffix);
}

void create_folder_of(const Path& target) {
  if (!target.has_parent_path() || !target.has_relative_path()) throw Error("missing folder");
  if (!target.has_filename() || target.filename() == "..") throw Error("missing file name");
  create_folders(target.parent_path());
}

}  // namespace orvu
