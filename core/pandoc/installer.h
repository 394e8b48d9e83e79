#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

#include "base/path.h"
#include "pandoc/release.h"

namespace orvu {

/// Told how much of the archive has arrived: at the start, at the end, and every 80 ms between.
using PandocProgress = std::function<void(uint64_t done, uint64_t total)>;

/// Looks after Orvu's own copy of Pandoc in the folder `tools`. May be used from any thread.
class PandocInstaller {
 public:
  /// Downloads `release`, checks it, and only then puts it in the place of an older copy. Answers
  /// false when it was cancelled. Throws `PandocInstallError`, or `Error` while another runs.
  bool install(const PandocRelease& release, const Path& tools, const PandocProgress& progress);

  /// Stops the install that runs now, if any.
  void cancel();

  /// Deletes `tools`. Throws `PandocInstallError`, or `Error` while an install runs.
  void remove(const Path& tools);

 private:
  /// Claims the turn for a new install.
  std::stop_source begin_install();
  bool is_installing() const { return current_ && !current_->stop_requested(); }

  std::mutex mutex_;
  /// Of the latest install; stopped once that is cancelled or over.
  std::optional<std::stop_source> current_;
  /// Held while `tools` is changed, so that a cancelled install has tidied up before the next step.
  std::mutex tools_mutex_;
};

}  // namespace orvu
