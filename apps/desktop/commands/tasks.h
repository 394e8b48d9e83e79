#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>

namespace orvu {

/// Runs each task on a thread of its own, so that one that blocks for minutes delays no other.
/// Destruction asks the tasks to stop and waits for them.
class Tasks {
 public:
  /// False when the task won't run: after `stop`, or when the system has no thread left.
  bool start(std::function<void(std::stop_token)> task);

  /// Asks all tasks to stop, and tells whether they ended within `patience`.
  bool stop(std::chrono::milliseconds patience);

 private:
  struct Task {
    bool done = false;
    std::jthread thread;
  };

  std::mutex mutex_;
  std::condition_variable ended_;
  bool stopped_ = false;
  std::list<Task> tasks_;
};

}  // namespace orvu
