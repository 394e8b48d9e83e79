#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <stop_token>

#include "convert/work_folder.h"
#include "pandoc/run.h"

namespace orvu {

/// The limit of each Pandoc run of an import or an export.
inline constexpr std::chrono::seconds conversion_time_limit(180);

/// What all conversions share. Only the newest one is wanted. May be used from any thread.
class Converter {
 public:
  /// Finds Pandoc and cancels the conversion before this one. Without Pandoc it cancels nothing,
  /// and throws the "pandoc-missing:" `Error` on which the interface offers the download.
  PandocRun begin_conversion(std::chrono::seconds time_limit = conversion_time_limit);

  /// Stops the conversion that runs now, if any.
  void cancel();

  /// A new, empty folder in `convert_dir`. Throws `Error`.
  WorkFolder next_work_folder(WorkKind kind);

 private:
  std::mutex mutex_;
  std::stop_source running_;
  std::atomic<uint64_t> cancels_ = 0;
  std::atomic<uint64_t> folder_counter_ = 0;
};

}  // namespace orvu
