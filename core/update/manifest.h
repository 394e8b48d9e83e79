#pragma once

#include <string>
#include <string_view>

namespace orvu {

/// The update server's description of its latest version:
/// {version, notes, date, platforms: {"linux-x86_64": {url, signature}}}.
struct UpdateManifest {
  std::string version;
  std::string notes;
  std::string date;
  /// The update file for this computer.
  std::string url;
  /// The text of its signature file.
  std::string signature;
};

/// The platform name under which a manifest lists the files for this build.
std::string_view update_platform();

/// Reads a manifest for `platform`. Throws `Error` when it is no such manifest; the text never
/// speaks of a signature, which only a failed check may do.
UpdateManifest read_update_manifest(std::string_view json, std::string_view platform);

}  // namespace orvu
