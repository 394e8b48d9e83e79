/*
 * Creates a project folder and writes its starter files. Both public functions run the same steps
 * and differ only in how many names they try. The name, the parent and the starter paths are
 * checked before the disk is touched, so a refusal there leaves nothing behind. File errors from
 * the later steps are turned into the kind `Io`.
 */
#include "project/new_project.h"

#include "base/file_failures.h"
#include "base/text.h"
#include "platform/folders.h"
#include "project/paths.h"

namespace orvu {
namespace {

constexpr int max_numbered_names = 999;

// Normalizes for the sake of the exception alone and drops the result; `fill` normalizes the path
// again when it writes.
void validate_starter_path(const std::string& path) {
  try {
    normalize_relative_path(path);
  } catch (const Error& reason) {
    throw CreateProjectError::bad_path(path, reason);
  }
}

/// Makes the first free one of `name`, "name 2" … "name `tries`".
Path create_new_dir(const Path& parent, std::string_view name, int tries) {
  for (int number = 1; number <= tries; ++number) {
    Path folder = parent / (number == 1 ? std::string(name) : fmt::format("{} {}", name, number));
    // Creating the folder is itself the test of whether the name is free, so no other program can
    // take the name between a check and the creation.
    if (unless_taken([&] { create_folder(folder); })) return folder;
  }
  throw CreateProjectError::exists(parent / name);
}

void fill(const Path& folder, const std::vector<StarterItem>& items) {
  for (const auto& [path, data] : items) {
    const Path file = join_project_path(folder, path);
    create_folders(file.parent_path());
    write_scratch_file(file, data);
  }
}

Path create_project(const Path& parent, std::string_view name,
                    const std::vector<StarterItem>& items, int tries) {
  if (!is_valid_project_name(name)) throw CreateProjectError::invalid_name();
  if (!is_folder(parent)) throw CreateProjectError::parent_missing(parent);
  for (const StarterItem& item : items) validate_starter_path(item.path);
  try {
    // Trimmed here because the name was judged in its trimmed form. A taken name passes the
    // handler below unchanged, as `CreateProjectError` is no `FileError`.
    const Path folder = create_new_dir(parent, trim(name), tries);
    fill(folder, items);
    return try_canonical_path(folder).value_or(folder);
  } catch (const FileError& error) {
    throw CreateProjectError::io(error);
  }
}

}  // namespace

CreateProjectError CreateProjectError::invalid_name() {
  return {InvalidName, "A project name can't be empty or contain a slash."};
}

CreateProjectError CreateProjectError::parent_missing(const Path& parent) {
  return {ParentMissing, fmt::format("{} doesn't exist.", parent)};
}

CreateProjectError CreateProjectError::exists(const Path& folder) {
  return {Exists, fmt::format("{} already exists. Pick another name.", folder)};
}

CreateProjectError CreateProjectError::bad_path(std::string_view path, const Error& reason) {
  return {BadPath, fmt::format("{}: {}", path, reason.what())};
}

CreateProjectError CreateProjectError::io(const FileError& cause) {
  return {Io, cause.what()};
}

bool is_valid_project_name(std::string_view name) {
  using namespace std::string_view_literals;
  name = trim(name);
  // The `sv` suffix keeps the leading NUL in the set; as a plain C string the set would end there
  // and be empty.
  return !is_one_of(name, {"", ".", ".."}) && name.find_first_of("\0/\\"sv) == name.npos;
}

Path create_project_with_files(const Path& parent, std::string_view name,
                               const std::vector<StarterItem>& items) {
  return create_project(parent, name, items, 1);
}

Path create_uniquely_named_project(const Path& parent, std::string_view name,
                                   const std::vector<StarterItem>& items) {
  return create_project(parent, name, items, max_numbered_names);
}

}  // namespace orvu
