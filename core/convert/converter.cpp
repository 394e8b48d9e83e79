/*
 * Hands out what a Pandoc run needs and makes each new conversion stop the one before it through a
 * shared stop source.
 */
#include "convert/converter.h"

#include "base/enum_names.h"
#include "pandoc/lookup.h"
#include "platform/environment.h"

namespace orvu {

PandocRun Converter::begin_conversion(std::chrono::seconds time_limit) {
  // Looking for Pandoc takes a moment, and a Cancel in that moment is meant for this conversion.
  const uint64_t cancels_before = cancels_;
  const auto program = pandoc_path();
  if (!program) {
    throw Error("pandoc-missing:Converting documents needs Pandoc, which isn't installed yet.");
  }

  // A cancel that took the lock earlier shows in the count, and a later one finds the new stop
  // source, so neither is lost.
  const std::lock_guard lock(mutex_);
  if (cancels_ != cancels_before) throw ConvertError::cancelled();
  std::exchange(running_, std::stop_source()).request_stop();
  return {*program, running_.get_token(), time_limit};
}

void Converter::cancel() {
  const std::lock_guard lock(mutex_);
  ++cancels_;
  running_.request_stop();
}

WorkFolder Converter::next_work_folder(WorkKind kind) {
  const Path parent = convert_dir();
  // The process id keeps two running instances apart, and the counter keeps apart the folders of
  // one.
  return WorkFolder(
      parent / fmt::format("{}-{}-{}", name_of(kind), current_process_id(), folder_counter_++));
}

}  // namespace orvu
