/*
 * Puts the research store's files in place through temporary files that share one suffix. Writes
 * make the folder first, then give the notice, then replace the target; a copy gives no notice.
 * The suffix also lets leftovers of interrupted writes be recognised and removed.
 */
#include "research/store_writer.h"

#include "base/text.h"
#include "platform/folders.h"

namespace orvu {
namespace {

constexpr std::string_view temporary_suffix = ".saving";
/// A write takes milliseconds; this is longer than any writer, of this Orvu or another, can stall.
constexpr std::chrono::minutes abandoned_after(10);

}  // namespace

void write_file_with_saving_temp(const Path& target, std::string_view bytes,
                                 const WriteNotice& notice) {
  create_folder_of(target);
  if (notice) notice(target, bytes);
  replace_file(target, bytes, temporary_suffix);
}

void write_files_with_saving_temp(std::span<const Replacement> files, const WriteNotice& notice,
                                  std::span<std::exception_ptr> failures) {
  // All folders are made and all notices given before the first file is replaced.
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

void remove_left_saving_temp(const Path& target) {
  remove_left_temporary(target, temporary_suffix, abandoned_after);
}

std::optional<std::string_view> saving_temp_target(std::string_view name) {
  // ".a.md.saving" gives "a.md". A bare ".saving" gives nothing, because its only dot is already
  // used up as the prefix.
  if (!consume_prefix(name, ".") || !consume_suffix(name, temporary_suffix)) return std::nullopt;
  return name;
}

void create_folder_of(const Path& target) {
  // Refuses a bare "a.md", which names no folder, and a root.
  if (!target.has_parent_path() || !target.has_relative_path()) throw Error("missing folder");
  if (!target.has_filename() || target.filename() == "..") throw Error("missing file name");
  create_folders(target.parent_path());
}

}  // namespace orvu
