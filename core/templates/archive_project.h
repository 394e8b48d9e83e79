#pragma once

#include <string_view>

#include "io/archive.h"

namespace orvu {

/// Unpacks the archive of `kind` into the empty folder `project`: nothing outside it, no links, no
/// passwords, within the limits of size and count, without litter, and with the contents of a
/// single top folder lifted to the top. Throws `ArchiveError` or `FileError`, leaving whatever it
/// wrote for the caller to remove.
void extract_archive_project(const Path& project, const Path& archive, ArchiveKind kind);

/// Makes the folder `name` in `parent` from a downloaded source archive, or a single gzipped
/// source, and answers it. A failure, in a sentence that names the archive, leaves no folder.
Path create_project_from_archive(const Path& archive, const Path& parent, std::string_view name);

}  // namespace orvu
