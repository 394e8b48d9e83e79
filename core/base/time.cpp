#include "base/time.h"

#include <fmt/chrono.h>

#include <algorithm>

namespace orvu {

uint64_t unix_milliseconds(SystemTime time) {
  const auto elapsed = std::max(time, SystemTime()).time_since_epoch();
  return std::chrono::floor<std::chrono::milliseconds>(elapsed).count();
}

std::string utc_timestamp(SystemTime time) {
  const auto seconds = static_cast<std::time_t>(unix_milliseconds(time) / 1000);
  return fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", fmt::gmtime(seconds));
}

std::string utc_timestamp_now() {
  return utc_timestamp(std::chrono::system_clock::now());
}

}  // namespace orvu
