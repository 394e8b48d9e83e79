#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "lsp/connection.h"

namespace orvu {

/// The one texlab that runs at a time. Each start has a generation of its own, which tells its
/// messages from the late ones of an earlier server.
class LanguageServer {
 public:
  struct Listener {
    std::function<void(uint64_t generation, const std::string& message)> on_message;
    std::function<void(uint64_t generation)> on_exit;
  };

  /// Replaces the running server by one for `project`, and answers its generation. Throws `Error`.
  uint64_t start(const Path& project, const Listener& listener);
  /// Throws `Error` unless the server of that generation runs.
  void send(uint64_t generation, std::string_view message);
  void stop();

 private:
  std::mutex mutex_;
  uint64_t generation_ = 0;
  std::optional<LspConnection> connection_;
};

}  // namespace orvu
