#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvu::git {

struct GitProgress {
  /// Git's own label, such as "Receiving objects".
  std::string phase;
  std::optional<uint32_t> percent;

  bool operator==(const GitProgress&) const = default;
};

using ProgressSink = std::function<void(const GitProgress&)>;

/// Nothing unless `line` starts with a label of plain words and a colon.
std::optional<GitProgress> parse_git_progress(std::string_view line);

/// Turns Git's error output, as it arrives, into at most ten reports a second. The first report
/// and the end of each phase always get through.
class ProgressReader {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ProgressReader(ProgressSink sink) : sink_(std::move(sink)) {}

  void read(std::string_view bytes, Clock::time_point now = Clock::now());
  /// Takes a last line that has no line break.
  void finish() { read("\n"); }

 private:
  void report(const GitProgress& progress, Clock::time_point now);

  ProgressSink sink_;
  std::string line_;
  Clock::time_point quiet_until_ = Clock::time_point::min();
};

}  // namespace orvu::git
