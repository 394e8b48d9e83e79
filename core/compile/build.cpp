#include "compile/build.h"

#include <fmt/format.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace orvu {
namespace {

/// How long an overtaken pass may still take. Without a limit, a document that loops would keep its
/// own correction waiting for minutes.
constexpr std::chrono::seconds overtaken_patience(5);

std::jthread stop_after(std::chrono::seconds delay, std::stop_source target) {
  return std::jthread([=](std::stop_token dismissed) mutable {
    std::mutex mutex;
    std::unique_lock lock(mutex);
    std::condition_variable_any().wait_for(lock, dismissed, delay, [] { return false; });
    if (!dismissed.stop_requested()) target.request_stop();
  });
}

}  // namespace

TexRun Build::wait_tex(Process& process, WhenOvertaken policy, std::string_view input) const {
  const auto patience =
      policy == WhenOvertaken::Kill ? std::chrono::seconds(0) : overtaken_patience;
  std::stop_source kill;
  std::jthread countdown;
  const std::stop_callback on_overtaken(overtaken, [&] { countdown = stop_after(patience, kill); });
  const std::stop_callback on_abandoned(abandoned, [&] { kill.request_stop(); });

  const auto time_left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  const RunResult result =
      process.finish({.input = input, .time_limit = time_left, .stop = kill.get_token()});
  if (result.stopped || result.timed_out) throw BuildCancelled();
  std::string console = lossy_utf8(result.output + result.errors);
  // The interface tells the author that this was no fault of the document.
  if (result.signal != 0) {
    console +=
        fmt::format("\nTeX ended on signal {} ({}).\n", result.signal, sigdescr_np(result.signal));
  }
  return {result.code.value_or(128 + result.signal), std::move(console)};
}

TexRun Build::spawn_tex(const Launch& launch, WhenOvertaken policy) const {
  Process process(launch);
  return wait_tex(process, policy);
}

}  // namespace orvu
