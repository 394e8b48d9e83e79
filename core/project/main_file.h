#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/listing.h"

namespace orvu {

/// The source that a build starts from: the first listed file that a "% !TEX root" line names, else
/// the likeliest of those that declare a document class. Unreadable files are passed over.
std::optional<std::string> find_main_file(const Path& project,
                                          const std::vector<ProjectFile>& files);

}  // namespace orvu
