#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvu {

/// The release that Orvu downloads. It also names the folder of Orvu's own copy.
inline constexpr const char* pinned_pandoc_version = "3.12.1";

/// Where Pandoc can be had without Orvu.
inline constexpr const char* pandoc_site = "pandoc.org";

/// One file to fetch, and how to tell that it is the right one.
struct PandocDownload {
  std::string url;
  /// 64 lower-case digits.
  std::string sha256;
  uint64_t size = 0;
};

struct PandocRelease {
  PandocDownload archive;
  /// Installed beside the program.
  PandocDownload licence;
};

/// Nothing on a kind of computer for which no release is pinned.
std::optional<PandocRelease> pinned_pandoc_download();

}  // namespace orvu
