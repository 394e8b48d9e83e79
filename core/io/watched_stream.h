#pragma once

#include <chrono>
#include <stop_token>

#include "io/http.h"

namespace orvu {

struct StreamWatch {
  /// The caller's own stop.
  std::stop_token cancel;
  /// How long the server may stay silent.
  std::chrono::milliseconds stall_limit = std::chrono::seconds(45);
};

/// `HttpClient::stream` for a long download, which also ends once nothing has arrived for
/// `watch.stall_limit`. A silent server then fails as a stop does: `HttpError` `Cancelled`, while
/// `watch.cancel` was asked for nothing.
void stream_watched(const HttpOptions& options, const HttpRequest& request,
                    const HttpReceiver& receiver, const StreamWatch& watch);

}  // namespace orvu
