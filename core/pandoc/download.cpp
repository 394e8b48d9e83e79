/*
 * Downloads a file while hashing it, and accepts it only when the digest matches. Each piece is
 * counted, hashed, written and reported in that order, and failures of the connection are turned
 * into install errors with a readable reason.
 */
#include "pandoc/download.h"

#include "base/hash.h"
#include "io/http.h"
#include "io/service_addresses.h"
#include "io/watched_stream.h"
#include "pandoc/install_error.h"
#include "platform/files.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;

PandocInstallError download_failure(std::string_view reason) {
  return PandocInstallError(PandocInstallError::Download, reason);
}

std::string reason_for(const HttpError& error, const std::string& url) {
  // Asked first, so that a timeout gets this text whatever its failure kind is.
  if (error.timed_out()) return "the connection timed out";
  switch (error.failure) {
    case HttpFailure::HostNotFound: return fmt::format("{} couldn't be reached", service_host(url));
    case HttpFailure::ConnectFailed: return "the connection to GitHub failed";
    // The caller's own cancel is sorted out before this is called, so what remains is a server
    // that went silent.
    case HttpFailure::Cancelled: return "the connection stopped responding";
    default: return error.what();
  }
}

/// Hands the body of `url` to `take`, a piece at a time.
void fetch(const std::string& url, const DownloadControls& controls,
           const std::function<void(std::string_view)>& take) {
  const auto on_head = [](const HttpHead& head) {
    // Returning true lets the body follow. A 404 throws here, before any of the error page reaches
    // the file.
    if (head.status < 400) return true;
    throw download_failure(fmt::format("GitHub answered with status {}", head.status));
  };
  const auto on_data = [&](std::string_view piece) {
    take(piece);
    return true;
  };

  const HttpOptions options{
      .time_limit = 30min, .connect_limit = 15s, .head_limit = 30s, .max_redirects = 5};
  try {
    stream_watched(options, {.url = url}, {on_head, on_data},
                   {controls.cancel, controls.stall_limit});
  } catch (const HttpError& error) {
    // A cancel and a stall arrive as the same `HttpError`; only the caller's token tells them
    // apart.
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
    // Checked before hashing and writing, so the file never grows past the expected size, however
    // much the server sends. A download that is too short is left for the digest to catch.
    if (received > download.size) throw download_failure("the file is larger than expected");
    digest.add(piece);
    file.write(piece);
    controls.on_progress(received);
  });
  // The digest is known only after the last piece, so by now the file is fully written, and a
  // mismatch leaves it in place for the caller to deal with.
  if (digest.hex() != download.sha256) throw PandocInstallError(PandocInstallError::Checksum);
}

}  // namespace orvu
