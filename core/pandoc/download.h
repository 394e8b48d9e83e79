#pragma once

#include <chrono>
#include <functional>
#include <stop_token>

#include "base/path.h"
#include "pandoc/release.h"

namespace orvu {

struct DownloadControls {
  std::stop_token cancel;
  /// Told after each piece how many bytes have arrived.
  std::function<void(uint64_t)> on_progress = [](uint64_t) {};
  /// How long the server may stay silent.
  std::chrono::milliseconds stall_limit = std::chrono::seconds(45);
};

/// Streams `download` over HTTPS into the new file `target`, and returns only if it has the pinned
/// digest. Throws `PandocInstallError` or `FileError`, and may leave a partial file.
void download_verified(const PandocDownload& download, const Path& target,
                       const DownloadControls& controls);

}  // namespace orvu
