#pragma once

#include <string>
#include <string_view>

#include "convert/converter.h"

// Work copies of files whose bytes the interface holds: dropped documents, pictures it has drawn.

namespace orvu {

inline constexpr size_t max_staged_bytes = 200 * 1024 * 1024;

/// The last part of `name`, with "-" for every character that doesn't belong in a file name.
std::string clean_staged_name(std::string_view name);

/// Writes `bytes` under the cleaned `name` into a work folder of their own. Throws `Error`.
Path stage_file(Converter& converter, std::string_view name, std::string_view bytes);

/// Removes a work folder, and quietly leaves anything else alone.
void discard_work_folder(const Path& folder);

}  // namespace orvu
