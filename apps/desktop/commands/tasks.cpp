/*
 * Runs tasks on threads of their own and keeps one list entry for each until a later start clears
 * it away. The mutex guards the list, the done flags and the stopped flag.
 */
#include "commands/tasks.h"

#include <algorithm>
#include <system_error>

namespace orvu {

bool Tasks::start(std::function<void(std::stop_token)> task) {
  const std::lock_guard lock(mutex_);
  if (stopped_) return false;
  tasks_.remove_if([](const Task& earlier) { return earlier.done; });
  // The thread keeps a reference to this entry, which stays valid because a std::list doesn't move
  // its elements when others come or go.
  Task& entry = tasks_.emplace_back();
  try {
    entry.thread = std::jthread([this, &entry, task = std::move(task)](std::stop_token stop) {
      task(std::move(stop));
      const std::lock_guard ending(mutex_);
      entry.done = true;
      ended_.notify_all();
    });
  } catch (const std::system_error&) {
    // Without a thread nothing would set `done`, and `stop` would wait out its whole patience for
    // this entry.
    tasks_.pop_back();
    return false;
  }
  return true;
}

bool Tasks::stop(std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  stopped_ = true;
  for (Task& task : tasks_) task.thread.request_stop();
  return ended_.wait_for(lock, patience, [&] { return std::ranges::all_of(tasks_, &Task::done); });
}

}  // namespace orvu
