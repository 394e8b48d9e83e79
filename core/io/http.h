#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/version.h"
#include "io/http_message.h"

namespace orvu {

struct HttpOptions {
  /// For a whole call: names, connecting, redirects and the body.
  std::chrono::milliseconds time_limit = std::chrono::seconds(30);
  /// For resolving the name and connecting, each time.
  std::optional<std::chrono::milliseconds> connect_limit = {};
  /// From the start of a call until the head of its final answer has arrived.
  std::optional<std::chrono::milliseconds> head_limit = {};
  /// Redirects that a GET follows; one more fails. With 0 a redirect is an answer like any other.
  int max_redirects = 0;
  /// Whether plain HTTP is allowed beside HTTPS, for redirects too. No other scheme ever is.
  bool allow_plain_http = false;
  /// Whether the environment's proxy settings apply.
  bool use_proxy = true;
  std::string user_agent = "Orvu/" + std::string(orvu_version());
};

/// How much of a body is wanted. Limits count decoded bytes, and nothing is read beyond them.
struct BodyLimit {
  std::size_t bytes;
  bool fail_when_longer;

  /// The whole body; a longer one is the failure `TooLarge`.
  static BodyLimit whole(std::size_t bytes) { return {bytes, true}; }
  /// The beginning of the body; a longer one is no failure.
  static BodyLimit first(std::size_t bytes) { return {bytes, false}; }
  static BodyLimit none() { return first(0); }
};

/// Takes an answer as it arrives. Either function ends the call by returning false, which is no
/// failure, or by throwing, which reaches the caller.
struct HttpReceiver {
  /// Called once, for the answer after the redirects.
  std::function<bool(const HttpHead&)> on_head;
  /// Called with the decoded body, piece by piece.
  std::function<bool(std::string_view)> on_data;
};

class HttpConnections;

/// Orvu's one HTTP client. Calls block, and throw `HttpError` when no answer came or its body
/// broke off; every status is an answer. Certificates are always verified, against the file that
/// `SSL_CERT_FILE` names or else the system's authorities. A stop request ends a call at once.
///
/// A client keeps its connections for its next calls and serves one thread at a time.
class HttpClient {
 public:
  explicit HttpClient(HttpOptions options, std::stop_token stop = {});
  ~HttpClient();

  HttpResponse send(const HttpRequest& request, BodyLimit limit);

  /// Lets the answer's head decide how much of the body is read.
  HttpResponse send(const HttpRequest& request,
                    const std::function<BodyLimit(const HttpHead&)>& limit_for);

  /// Reads the body of a status 200 only, and fails unless it is UTF-8 of at most `max_bytes`.
  HttpResponse send_for_text(const HttpRequest& request, std::size_t max_bytes);

  /// For bodies that should not be held in memory: downloads with progress.
  void stream(const HttpRequest& request, const HttpReceiver& receiver);

 private:
  HttpOptions options_;
  std::stop_token stop_;
  std::unique_ptr<HttpConnections> connections_;
};

}  // namespace orvu
