#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/process.h"

namespace orvu {

/// A running language server. Dropping it ends the server, however stuck it is.
class LspConnection {
 public:
  /// Both are called on a thread of the connection: each message in order, then the exit.
  struct Listener {
    std::function<void(const std::string& message)> on_message;
    std::function<void()> on_exit;
  };

  /// Throws `FileError` when the server can't be started.
  LspConnection(const Launch& launch, Listener listener);

  /// Queues a message without waiting for the server to read it. False when the server has ended.
  bool send(std::string_view message);

 private:
  void write_queued(std::stop_token stop);
  void read_until_exit(const Listener& listener, std::stop_token stop);

  Process process_;
  std::mutex mutex_;
  std::condition_variable_any queued_;
  std::deque<std::string> outbox_;
  std::jthread writer_;
  /// Last, so that it ends first: stopping it kills the server, which frees a blocked writer.
  std::jthread reader_;
};

}  // namespace orvu
