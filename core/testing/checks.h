#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace orvu {

/// The text of the `Error` that `operation` throws, or "no failure".
std::string failure_of(const std::function<void()>& operation);

/// Waits until `condition` holds, and tells whether it did within `patience`.
[[nodiscard]] bool eventually(const std::function<bool()>& condition,
                              std::chrono::seconds patience = std::chrono::seconds(60));

/// Whether a process with this id still runs. One that only waits to be reaped does not.
bool is_running(int process_id);

/// Runs on as a user does, to whom the permissions apply: root may read any file. Only for a
/// forked child, such as a death test's, since the process keeps it to its end.
void give_up_reading_every_file();

}  // namespace orvu
