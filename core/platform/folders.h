#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

// Folders and the names in them. Failures are `FileError`s.

namespace orvu {

struct FolderEntry {
  /// The bytes of the name, which need not be UTF-8.
  std::string name;
  /// Of the entry itself: a link is a `Link`, whatever it leads to.
  FileKind kind;
};

/// The entries of `folder`, sorted by the bytes of their names.
std::vector<FolderEntry> list_folder(const Path& folder);
/// Like `list_folder`, but a folder that can't be read counts as empty.
std::vector<FolderEntry> try_list_folder(const Path& folder);

/// The absolute form of an existing item, with every link resolved.
Path canonical_path(const Path& path);
std::optional<Path> try_canonical_path(const Path& path);
/// The text of the link at `path`.
Path link_target(const Path& path);

/// Fails with EEXIST when the name is taken.
void create_folder(const Path& folder);
/// Makes `folder` and its parents, as far as they are missing.
void create_folders(const Path& folder);

/// Removes a file or link, and tells whether there was one.
bool remove_file(const Path& path);
/// Tells whether `folder` was empty and is gone.
bool remove_folder_if_empty(const Path& folder);
/// Removes whatever is at `path` with all it holds, following no link. Nothing there is success.
/// No system lock gets in the way on Linux, so the first attempt is also the last.
void remove_dir_all_retrying(const Path& path);

/// Renames an item, replacing a file at `to`. Fails with EXDEV across file systems.
void rename_retrying(const Path& from, const Path& to);
/// Like `rename_retrying`, but fails with EEXIST when `to` is taken.
void rename_without_replacing(const Path& from, const Path& to);

}  // namespace orvu
