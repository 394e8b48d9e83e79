#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "base/path.h"
#include "update/manifest.h"
#include "update/signature.h"

// Orvu updates itself from an update server: it reads the manifest, streams the file for this
// computer to disk while taking its digest, checks the signature, and puts the file in place of
// the executable. Failures are `Error`s whose words tell what failed: a transport failure starts
// with "error sending request", and only a failed check speaks of a signature.

namespace orvu {

struct UpdateSource {
  /// The Base64 text of the minisign public-key file that the updates are signed with.
  std::string public_key;
  /// The address of the manifest.
  std::string endpoint;
  /// Allows plain http, which the build allows only to the loopback host.
  bool allow_plain_http = false;
};

/// A newer version that the server offers.
struct UpdateOffer {
  UpdateManifest manifest;
  std::string current_version;
};

struct DownloadListener {
  /// Once, when the answer has come, with the length that the server announced.
  std::function<void(std::optional<uint64_t> content_length)> on_started = [](auto) {};
  /// For each piece that was written.
  std::function<void(uint64_t chunk_length)> on_progress = [](uint64_t) {};
};

/// Reads the manifest, and answers its version when it is above `current_version`.
std::optional<UpdateOffer> check_for_update(const UpdateSource& source,
                                            const std::string& current_version,
                                            std::chrono::milliseconds time_limit,
                                            std::stop_token stop = {});

/// The most that an update file may hold: many times the program, so that only a server that
/// doesn't stop reaches it, since the manifest names no size.
constexpr uint64_t max_update_bytes = uint64_t{512} * 1024 * 1024;

/// Streams the offer's file into the new file `target` and returns only when its signature holds.
/// A server that sends nothing for `stall_limit` has broken the download off, and one that
/// announces or sends more than `size_limit` bytes is stopped. Throws `SignatureError` for a file
/// that fails the check, else `Error`; removes `target` then.
void download_update(const UpdateSource& source, const UpdateOffer& offer, const Path& target,
                     const DownloadListener& listener, std::stop_token stop = {},
                     std::chrono::milliseconds stall_limit = std::chrono::seconds(45),
                     uint64_t size_limit = max_update_bytes);

/// Puts the verified file `downloaded` in the place of `executable`: written beside it, made
/// executable, flushed and renamed over it. On failure the old file is left as it was.
void install_update(const Path& downloaded, const Path& executable);

}  // namespace orvu
