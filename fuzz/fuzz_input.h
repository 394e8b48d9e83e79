#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

// What the fuzz targets share: the input as text, and a folder of their own for readers that
// take a file.

namespace orvu::fuzz {

inline std::string_view input_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// A folder for this process alone in the temporary folder, made afresh. scripts/fuzz gives each
/// run a temporary folder of its own, and removes it afterwards.
inline std::filesystem::path scratch_folder() {
  static const std::filesystem::path folder = [] {
    auto made = std::filesystem::temp_directory_path() / ("orvu-fuzz-" + std::to_string(getpid()));
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
    std::filesystem::create_directories(made);
    return std::filesystem::canonical(made);
  }();
  return folder;
}

/// Writes `bytes` to `path`, replacing what was there.
inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

}  // namespace orvu::fuzz
