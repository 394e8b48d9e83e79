#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/arguments.h"
#include "commands/tasks.h"

namespace orvu {

/// The named commands through which the pages reach the core.
///
/// A command reads as its signature. Each parameter is decoded from the argument with the matching
/// key before the body runs. Two parameter types take no key: `const Call&`, for raw bytes, headers
/// and the calling window, and `std::stop_token`, which fires when Orvu quits. The result is
/// written as JSON, unless it is `Bytes`; an exception becomes the failure.
class Commands {
 public:
  using Keys = std::vector<std::string_view>;
  /// Takes the one answer to a call, on any thread.
  using Responder = std::function<void(Answer)>;

  /// Adds a command that runs on the window thread, and therefore must be short.
  void sync(std::string name, Keys keys, auto body) {
    add(std::move(name), Mode::Sync, std::move(keys), std::move(body), &decltype(body)::operator());
  }

  /// Adds a command that runs on a thread of its own, and may block.
  void async(std::string name, Keys keys, auto body) {
    add(std::move(name), Mode::Async, std::move(keys), std::move(body),
        &decltype(body)::operator());
  }

  bool has(std::string_view name) const { return commands_.contains(name); }

  /// Answers `call` exactly once, now or later. An unknown command is a failure like any other.
  void dispatch(Call call, Responder respond);

  /// Fires the stop tokens, and tells whether all running commands ended within `patience`.
  bool shut_down(std::chrono::milliseconds patience) { return tasks_.stop(patience); }

 private:
  enum class Mode { Sync, Async };

  struct Command {
    Mode mode;
    Keys keys;
    std::function<Answer(Arguments&)> run;
  };

  template <class Body, class Result, class... Parameters>
  void add(std::string name, Mode mode, Keys keys, Body body,
           Result (Body::*)(Parameters...) const) {
    const auto run = [body = std::move(body)]([[maybe_unused]] Arguments& arguments) {
      // Braces decode from left to right, so the first bad argument is the one reported.
      std::tuple<decltype(arguments.next<std::decay_t<Parameters>>())...> values{
          arguments.next<std::decay_t<Parameters>>()...};
      if constexpr (std::is_void_v<Result>) {
        std::apply(body, std::move(values));
        return answer_with(Json());
      } else {
        return answer_with(std::apply(body, std::move(values)));
      }
    };
    const size_t keyed = (size_t{0} + ... + is_keyed<std::decay_t<Parameters>>);
    insert(std::move(name), {mode, std::move(keys), run}, keyed);
  }

  static Answer answer_with(Bytes bytes) { return {Answer::Kind::Bytes, std::move(bytes.data)}; }

  static Answer answer_with(const auto& result) {
    try {
      return {Answer::Kind::Json, dump_json(encode_json(result))};
    } catch (const JsonError& error) {
      throw Error("JSON error: {}", error.what());
    }
  }

  void insert(std::string name, Command command, size_t keyed_parameters);
  static Answer execute(const Command& command, const Call& call, uint64_t number,
                        std::stop_token stop);

  std::map<std::string, Command, std::less<>> commands_;
  std::atomic<uint64_t> calls_ = 0;
  Tasks tasks_;
};

}  // namespace orvu
