/*
 * Lists, creates, removes and renames folder entries, and resolves paths and links. Failures
 * become a `FileError` that carries the system's code, whether it came from `errno` or from a
 * `std::filesystem` error code. The `try_` variants wrap their throwing counterparts and hand back
 * an empty result instead.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

#include "platform/linux/system_call.h"

namespace orvu {
namespace {

std::optional<FileKind> kind_of(const dirent& entry, const Path& folder) {
  switch (entry.d_type) {
    case DT_REG: return FileKind::File;
    case DT_DIR: return FileKind::Folder;
    case DT_LNK: return FileKind::Link;
    case DT_UNKNOWN: break;
    default: return FileKind::Other;
  }
  // Some file systems don't report a kind in the listing. This asks for the entry itself, not a
  // link's target, and an entry that has vanished meanwhile gets no kind, so `list_folder` leaves
  // it out.
  const auto info = entry_info(folder / entry.d_name);
  return info ? std::optional(info->kind) : std::nullopt;
}

/// Runs a `std::filesystem` operation that reports through an error code.
void checked_operation(const Path& path, auto&& operation) {
  std::error_code error;
  operation(c_path(path), error);
  if (error) throw FileError(path, error.value());
}

}  // namespace

std::vector<FolderEntry> list_folder(const Path& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(c_path(folder)), closedir);
  if (!listing) throw FileError(folder, errno);
  std::vector<FolderEntry> entries;
  // The end of the listing and a failure to read on look alike, but for `errno`.
  for (errno = 0; const dirent* entry = readdir(listing.get()); errno = 0) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (const auto kind = kind_of(*entry, folder)) entries.push_back({std::string(name), *kind});
  }
  if (errno != 0) throw FileError(folder, errno);
  // The system lists entries in no particular order; sorting makes the result repeatable.
  std::ranges::sort(entries, {}, &FolderEntry::name);
  return entries;
}

std::vector<FolderEntry> try_list_folder(const Path& folder) {
  std::vector<FolderEntry> entries;
  attempt([&] { entries = list_folder(folder); });
  return entries;
}

Path canonical_path(const Path& path) {
  char resolved[PATH_MAX];
  // Each part of the path must exist, or this fails.
  if (!realpath(c_path(path), resolved)) throw FileError(path, errno);
  return resolved;
}

std::optional<Path> try_canonical_path(const Path& path) {
  std::optional<Path> resolved;
  attempt([&] { resolved = canonical_path(path); });
  return resolved;
}

Path link_target(const Path& path) {
  char target[PATH_MAX];
  // `readlink` adds no terminating NUL, so the returned count has to give the length.
  return std::string(target, checked(readlink(c_path(path), target, sizeof target), path));
}

void create_folder(const Path& folder) {
  checked(mkdir(c_path(folder), 0777), folder);
}

void create_folders(const Path& folder) {
  checked_operation(folder, [](const char* name, std::error_code& error) {
    std::filesystem::create_directories(name, error);
  });
}

bool remove_file(const Path& path) {
  if (unlink(c_path(path)) == 0) return true;
  // A file that is already gone is no failure, which lets callers clear a name without checking it
  // first.
  if (errno == ENOENT) return false;
  throw FileError(path, errno);
}

bool remove_folder_if_empty(const Path& folder) {
  return rmdir(c_path(folder)) == 0;
}

void remove_dir_all_retrying(const Path& path) {
  checked_operation(path, [](const char* name, std::error_code& error) {
    std::filesystem::remove_all(name, error);
  });
}

void rename_retrying(const Path& from, const Path& to) {
  // An existing file at `to` is replaced in one step, so others see either the old or the new one.
  checked(std::rename(c_path(from), c_path(to)), from);
}

void rename_without_replacing(const Path& from, const Path& to) {
  if (renameat2(AT_FDCWD, c_path(from), AT_FDCWD, c_path(to), RENAME_NOREPLACE) == 0) return;
  // Only these two codes lead to the fallback. Others, such as `EEXIST` for a taken name, are real
  // failures.
  if (errno != EINVAL && errno != ENOSYS) throw FileError(from, errno);
  // This file system can't check and rename in one step.
  if (entry_exists(to)) throw FileError(from, EEXIST);
  rename_retrying(from, to);
}

}  // namespace orvu
