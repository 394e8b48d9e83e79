#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace orvu {

/// A moment of the calendar, to the nanosecond.
using SystemTime = std::chrono::system_clock::time_point;

/// Milliseconds since 1970; 0 for anything earlier.
uint64_t unix_milliseconds(SystemTime time = std::chrono::system_clock::now());

/// `time` to the whole second, as "2024-03-05T07:08:09Z"; anything before 1970 counts as its start.
std::string utc_timestamp(SystemTime time);
std::string utc_timestamp_now();

}  // namespace orvu
