/*
 * Finds, downloads and installs an update in three calls, made in that order. check_for_update
 * turns the manifest into an offer, and download_update streams the offered file to disk, hashing
 * it on the way, and checks its signature. install_update checks nothing, so it must be given only
 * a file for which download_update has returned.
 */
#include "update/updater.h"

#include "base/hash.h"
#include "io/http.h"
#include "io/watched_stream.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/replace_file.h"
#include "update/version.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;

/// Manifests are small; a larger answer is no manifest.
constexpr size_t max_manifest_bytes = 1 << 20;

// Connecting may take 15 seconds at most and no longer than the whole request: a check limited to
// 5 seconds has 5 for it, a download of 30 minutes has 15 seconds.
HttpOptions options_for(const UpdateSource& source, std::chrono::milliseconds time_limit) {
  return {.time_limit = time_limit,
          .connect_limit = std::min<std::chrono::milliseconds>(time_limit, 15s),
          .max_redirects = 5,
          .allow_plain_http = source.allow_plain_http};
}

/// The words that tell the interface that the server wasn't reached.
Error transport_failure(const std::string& url, const HttpError& error) {
  return Error("error sending request for url ({}): {}", url, error.what());
}

Error status_failure(int status) {
  return Error("the update server answered with status {}", status);
}

// The limit is told in whole MB, rounded down, so 1,500,000 bytes read as 1 MB.
Error too_large(uint64_t size_limit) {
  return Error("the update file is larger than {} MB, so Orvu stopped the download",
               size_limit / (1024 * 1024));
}

}  // namespace

std::optional<UpdateOffer> check_for_update(const UpdateSource& source,
                                            const std::string& current_version,
                                            std::chrono::milliseconds time_limit,
                                            std::stop_token stop) {
  HttpResponse response;
  try {
    HttpClient client(options_for(source, time_limit), stop);
    response = client.send({.url = source.endpoint}, BodyLimit::whole(max_manifest_bytes));
  } catch (const HttpError& error) {
    // The server was reached in this case, so the words for a transport failure would be wrong.
    if (error.failure == HttpFailure::TooLarge) throw Error("the update manifest is too large");
    throw transport_failure(source.endpoint, error);
  }
  // The usual answer of a server that has nothing to offer.
  if (response.status == 204) return std::nullopt;
  if (response.status != 200) throw status_failure(response.status);
  UpdateManifest manifest = read_update_manifest(response.body, update_platform());
  // A version that is equal or lower is no error; it gives the same answer as status 204.
  if (!is_newer_version(manifest.version, current_version)) return std::nullopt;
  return UpdateOffer{std::move(manifest), current_version};
}

void download_update(const UpdateSource& source, const UpdateOffer& offer, const Path& target,
                     const DownloadListener& listener, std::stop_token stop,
                     std::chrono::milliseconds stall_limit, uint64_t size_limit) {
  // Read first, so that a build with a broken key fails before it downloads anything.
  const UpdateKey key = read_update_key(source.public_key);
  Digest digest(Digest::Kind::Blake2b512);
  try {
    // Declared inside the try block, so the file is closed before the handler below removes it.
    OutputFile file(target);
    // Refuses a bad status or an announced length over the limit before anything is written. An
    // answer without a length passes as 0 and is left to the count in on_data.
    const auto on_head = [&](const HttpHead& head) {
      if (head.status != 200) throw status_failure(head.status);
      if (head.announced_length().value_or(0) > size_limit) throw too_large(size_limit);
      listener.on_started(head.announced_length());
      return true;
    };
    uint64_t received = 0;
    const auto on_data = [&](std::string_view piece) {
      // Counted before writing, so the file doesn't grow past the limit even if the server
      // announced less.
      received += piece.size();
      if (received > size_limit) throw too_large(size_limit);
      file.write(piece);
      // The digest takes the very pieces that are written, which saves reading the file back for
      // the check.
      digest.add(piece);
      listener.on_progress(piece.size());
      return true;
    };
    try {
      stream_watched(options_for(source, 30min), {.url = offer.manifest.url}, {on_head, on_data},
                     {stop, stall_limit});
    } catch (const HttpError& error) {
      // Cancelled without a stop from the caller means that the stall limit ran out. A caller's
      // own stop goes on to the messages below.
      const bool stalled = error.failure == HttpFailure::Cancelled && !stop.stop_requested();
      if (stalled) throw Error("the download broke off: the server sent nothing for a while");
      if (error.in_body) throw Error("the download broke off: {}", error.what());
      throw transport_failure(offer.manifest.url, error);
    }
    file.flush();
    // The manifest itself isn't signed, so its version must be the one that the signed comment
    // names.
    verify_update_signature(key, offer.manifest.signature, digest.bytes(), offer.manifest.version);
  } catch (...) {
    attempt([&] { remove_file(target); });
    throw;
  }
}

void install_update(const Path& downloaded, const Path& executable) {
  // Opened before the replacement begins, so a missing download fails while the executable is
  // untouched.
  InputFile input(downloaded);
  replace_file_with(executable, ".update", [&](OutputFile& file) {
    input.read_pieces([&](std::string_view piece) { file.write(piece); });
    // Set while the new file is still being prepared, so the program is executable as soon as it
    // is in place.
    file.set_mode(0755);
  });
}

}  // namespace orvu
