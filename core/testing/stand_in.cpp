#include "testing/stand_in.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

#include "platform/environment.h"
#include "platform/process.h"

namespace orvu {

/// The Node process that runs the stand-ins; see tests/stand-ins/kit/host.ts.
class StandIn::Host {
 public:
  /// Stand-ins that live side by side share a process, and with it one certificate authority.
  static std::shared_ptr<Host> shared() {
    static std::weak_ptr<Host> running;
    auto host = running.lock();
    if (!host) running = host = std::make_shared<Host>();
    return host;
  }

  // There is one slot for an answer and nothing that ties an answer to its question, so a second
  // question may only be sent after the first is answered.
  Json ask(const Json& question) {
    process_.send(dump_json(question) + '\n');
    std::unique_lock lock(mutex_);
    // The condition also covers an answer, or the end of the process, that came before this wait
    // began.
    changed_.wait(lock, [this] { return line_ || ended_; });
    if (!line_) throw std::runtime_error("The stand-ins' process has ended.");
    // Emptying the slot makes the next question wait for its own answer instead of reading this
    // one again.
    const Json answer = parse_json(*std::exchange(line_, std::nullopt));
    if (answer.contains("error")) throw std::runtime_error(json_text(answer["error"]));
    return answer["value"];
  }

 private:
  /// The repository above the build's programs, which lie at different depths of it.
  static Path source_folder() {
    for (Path folder = executable_path().parent_path(); folder != folder.root_path();
         folder = folder.parent_path()) {
      if (std::filesystem::exists(folder / "tests/stand-ins/kit/host.ts")) return folder;
    }
    throw std::runtime_error("The stand-ins lie in no folder above this program.");
  }

  void supervise(const std::stop_token& stop) {
    const auto on_line = [this](OutputStream stream, std::string_view line) {
      const std::lock_guard lock(mutex_);
      if (stream == OutputStream::Errors) std::cerr << line << '\n';
      if (stream == OutputStream::Output) line_ = line;
      changed_.notify_all();
    };
    process_.finish({.keep_input_open = true,
                     .stop = stop,
                     .grace = std::chrono::seconds(5),
                     .on_line = on_line});
    // Wakes a caller whose answer will no longer come, which would otherwise wait forever.
    const std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::string> line_;
  bool ended_ = false;
  Process process_{{.program = "node",
                    .args = {"--import", "tsx", "tests/stand-ins/kit/host.ts"},
                    .folder = source_folder()}};
  // Declared last, so the thread starts when all it uses exists, and is stopped and joined before
  // any of that is destroyed.
  std::jthread supervisor_{[this](std::stop_token stop) { supervise(stop); }};
};

// The order of the members matters: `call` needs both the host and the number.
StandIn::StandIn(const std::string& name)
    : host_(Host::shared()),
      number_(host_->ask({{"start", name}})),
      variables_(call("environment")) {
  for (const auto& [variable, value] : variables_.get_ref<const Json::object_t&>()) {
    // `ScopedVariable` keeps only the pointer to the name. The text belongs to `variables_`, which
    // therefore is declared before `environment_` and outlives it.
    environment_.emplace_back(variable.c_str(), json_text(value));
  }
  environment_.emplace_back("no_proxy", "127.0.0.1,localhost");
}

StandIn::~StandIn() {
  // An exception that left a destructor would end the whole test program; this way it only fails
  // the test.
  EXPECT_NO_THROW(call("close"));
}

Json StandIn::call_with(const std::string& member, const Json& arguments) {
  return host_->ask({{"standIn", number_}, {"member", member}, {"arguments", arguments}});
}

}  // namespace orvu
