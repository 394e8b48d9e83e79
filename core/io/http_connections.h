#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>

#include "io/http.h"

namespace orvu {

/// One request and its answer: a call, or one step of its redirects.
struct HttpExchange {
  const HttpRequest& request;
  /// Where the request goes in this step.
  const std::string& address;
  const HttpOptions& options;
  /// When the call began, from which the time limits count.
  std::chrono::steady_clock::time_point started;
  HttpReceiver receiver;
};

/// The libcurl side of `HttpClient`: its open connections and the exchanges over them.
class HttpConnections {
 public:
  HttpConnections();

  void perform(const HttpExchange& exchange, const std::stop_token& stop);

 private:
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi_;
};

}  // namespace orvu
