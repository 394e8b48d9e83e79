/*
 * Copies pictures into one folder, remembering the name given to each source, so that asking again
 * answers the same name without a second copy.
 */
#include "convert/figure_copies.h"

#include "platform/folders.h"

namespace orvu {
namespace {

void copy_over(const Path& source, const Path& target) {
  const auto existing = file_info(target);
  // The target can be the source itself, reached through a link; removing it would then destroy
  // the picture.
  if (existing && existing->identity == read_file_info(source).identity) return;
  create_folders(target.parent_path());
  remove_file(target);
  copy_to_new_file(source, target);
}

}  // namespace

const std::string& FigureCopies::copy(const Path& source, const std::string& wanted_name) {
  if (const auto known = names_.find(source); known != names_.end()) return known->second;

  const std::string name = free_name(wanted_name);
  const Path target = folder_ / name;
  naming_file(target, [&] { copy_over(source, target); });
  // The name is recorded after the copy, so a copy that throws leaves no trace in `names_` or
  // `taken_`.
  taken_.insert(name);
  return names_[source] = name;
}

std::string FigureCopies::free_name(const Path& wanted) const {
  std::string name = wanted.string();
  // The names of this conversion count here, not the files on the disk.
  for (size_t number = 2; taken_.contains(name); ++number) {
    name = fmt::format("{}-{}{}", wanted.stem(), number, wanted.extension());
  }
  return name;
}

}  // namespace orvu
