#include "pandoc/download.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/hash.h"
#include "io/http.h"
#include "io/service_addresses.h"
#include "pandoc/install_error.h"
#include "platform/files.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;

/// Gives a download up once nothing has arrived for a while.
class StallWatch {
 public:
  StallWatch(std::chrono::milliseconds limit, std::stop_source download)
      : thread_([this, limit, download](std::stop_token finished) mutable {
          wait_for_silence(limit, finished);
          download.request_stop();
        }) {}

  void note_arrival() {
    const std::lock_guard lock(mutex_);
    arrived_ = true;
    changed_.notify_one();
  }

 private:
  void wait_for_silence(std::chrono::milliseconds limit, std::stop_token finished) {
    std::unique_lock lock(mutex_);
    while (changed_.wait_for(lock, finished, limit, [this] { return arrived_; })) arrived_ = false;
  }

  std::mutex mutex_;
  std::condition_variable_any changed_;
  bool arrived_ = false;
  std::jthread thread_;
};

PandocInstallError download_failure(std::string_view reason) {
  return PandocInstallError(PandocInstallError::Download, reason);
}

std::string reason_for(const HttpError& error, const std::string& url) {
  if (error.timed_out()) return "the connection timed out";
  switch (error.failure) {
    case HttpFailure::HostNotFound: return fmt::format("{} couldn't be reached", service_host(url));
    case HttpFailure::ConnectFailed: return "the connection to GitHub failed";
    case HttpFailure::Cancelled: return "the connection stopped responding";
    default: return error.what();
  }
}

/// Hands the body of `url` to `take`, a piece at a time.
void fetch(const std::string& url, const DownloadControls& controls,
           const std::function<void(std::string_view)>& take) {
  std::stop_source stop;
  const std::stop_callback on_cancel(controls.cancel, [&] { stop.request_stop(); });
  StallWatch stall_watch(controls.stall_limit, stop);

  const auto on_head = [](const HttpHead& head) {
    if (head.status < 400) return true;
    throw download_failure(fmt::format("GitHub answered with status {}", head.status));
  };
  const auto on_data = [&](std::string_view piece) {
    stall_watch.note_arrival();
    take(piece);
    return true;
  };

  const HttpOptions options{
      .time_limit = 30min, .connect_limit = 15s, .head_limit = 30s, .max_redirects = 5};
  try {
    HttpClient(options, stop.get_token()).stream({.url = url}, {on_head, on_data});
  } catch (const HttpError& error) {
    if (controls.cancel.stop_requested()) throw PandocInstallError(PandocInstallError::Cancelled);
    throw download_failure(reason_for(error, url));
  }
}

}  // namespace

void download_verified(const PandocDownload& download, const Path& target,
                       const DownloadControls& controls) {
  OutputFile file(target);
  Digest digest(Digest::Kind::Sha256);
  uint64_t received = 0;
  fetch(download.url, controls, [&](std::string_view piece) {
    received += piece.size();
    if (received > download.size) throw download_failure("the file is larger than expected");
    digest.add(piece);
    file.write(piece);
    controls.on_progress(received);
  });
  if (digest.hex() != download.sha256) throw PandocInstallError(PandocInstallError::Checksum);
}

}  // namespace orvu
