#pragma once

#include <optional>
#include <string>

#include "snippet/records.h"

namespace orvu {

/// The folder in which a project's pictures are built and kept.
Path snippets_folder(const Path& project);

/// The rendered picture kept under `key`, unless it is missing or damaged.
std::optional<SnippetResult> read_cache_entry(const Path& project, const std::string& key);

/// Keeps a rendered picture, which is `pdf` unless `result` holds SVG, and lets the oldest go.
/// Answers the result with the name of the kept PDF. Throws `FileError` only if that can't be kept.
SnippetResult write_cache_entry(const Path& project, const std::string& key, SnippetResult result,
                                const std::optional<std::string>& pdf);

/// Removes all but the `count` newest files of `folder` whose names end in `suffix`.
void keep_newest_files(const Path& folder, std::string_view suffix, size_t count);

}  // namespace orvu
