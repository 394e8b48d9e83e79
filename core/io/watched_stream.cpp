/*
 * Runs a download beside a thread that waits for silence. The caller's cancel and the watch both
 * trigger one shared stop source, whose token the HTTP client obeys, and each piece of the body
 * restarts the wait.
 */
#include "io/watched_stream.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvu {
namespace {

/// Gives a download up once nothing has arrived for a while.
class StallWatch {
 public:
  StallWatch(std::chrono::milliseconds limit, std::stop_source download)
      : thread_([this, limit, download](std::stop_token finished) mutable {
          wait_for_silence(limit, finished);
          // This also runs when the watch is being destroyed, but the download has returned by
          // then and the stop reaches nothing.
          download.request_stop();
        }) {}

  void note_arrival() {
    const std::lock_guard lock(mutex_);
    arrived_ = true;
    changed_.notify_one();
  }

 private:
  void wait_for_silence(std::chrono::milliseconds limit, std::stop_token finished) {
    // Each arrival starts a new full wait: with a limit of 45 seconds, a piece after 30 allows
    // silence until second 75.
    std::unique_lock lock(mutex_);
    while (changed_.wait_for(lock, finished, limit, [this] { return arrived_; })) arrived_ = false;
  }

  std::mutex mutex_;
  std::condition_variable_any changed_;
  bool arrived_ = false;
  // Declared last, so that it starts after the members it uses and is joined before they go.
  std::jthread thread_;
};

}  // namespace

void stream_watched(const HttpOptions& options, const HttpRequest& request,
                    const HttpReceiver& receiver, const StreamWatch& watch) {
  std::stop_source stop;
  // If the caller has already cancelled, this runs at once and the download starts out stopped.
  const std::stop_callback on_cancel(watch.cancel, [&] { stop.request_stop(); });
  StallWatch stall_watch(watch.stall_limit, stop);
  const HttpReceiver watched{receiver.on_head, [&](std::string_view piece) {
                               // Only the body counts as an arrival; the head doesn't restart the
                               // wait.
                               stall_watch.note_arrival();
                               return receiver.on_data(piece);
                             }};
  HttpClient(options, stop.get_token()).stream(request, watched);
}

}  // namespace orvu
