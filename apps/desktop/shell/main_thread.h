// GTK and WebKit may be used on the main thread only. These are the ways there from any other.
#pragma once

#include <functional>
#include <future>
#include <memory>

#include "base/error.h"

namespace orvu {

/// Runs `work` on the main thread later, in the order of these calls.
void post_to_main_thread(std::function<void()> work);

/// Runs `ask` on the main thread and waits until it has called `reply`, at once or later.
/// Throws what `ask` throws, or `Error` when `reply` is dropped uncalled. Not for the main thread.
template <class Value>
Value ask_main_thread(std::function<void(const std::function<void(Value)>& reply)> ask) {
  auto promise = std::make_shared<std::promise<Value>>();
  std::future<Value> future = promise->get_future();
  post_to_main_thread([ask = std::move(ask), promise = std::move(promise)] {
    try {
      ask([promise](Value value) { promise->set_value(std::move(value)); });
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  try {
    return future.get();
  } catch (const std::future_error&) {
    throw Error("The window was closed.");
  }
}

}  // namespace orvu
