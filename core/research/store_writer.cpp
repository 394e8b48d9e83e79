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

void write_files_with_saving_temp(std::span<const Replacement> files, const WriteNotice& notice,
                                  std::span<std::exception_ptr> failures) {
  for_each_unfailed(failures, [&](size_t index) {
    create_folder_of(files[index].target);
    if (notice) notice(files[index].target, files[index].bytes);
  });
  replace_files(files, temporary_suffix, failures);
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
