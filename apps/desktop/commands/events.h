#pragma once

#include <string_view>

#include "base/record.h"

namespace orvu {

/// The road from the core to the pages of all windows.
class Events {
 public:
  virtual ~Events() = default;

  /// May be called on any thread. Events arrive in the order they were sent.
  void emit(std::string_view name, const auto& payload) { send(name, encode_json(payload)); }

 private:
  virtual void send(std::string_view name, const Json& payload) = 0;
};

}  // namespace orvu
