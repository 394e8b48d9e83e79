#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace orvu {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method = "GET";
  /// Absolute and percent-encoded. Its path is sent as it stands, "/../" included.
  std::string url;
  std::vector<HttpHeader> headers = {};
  std::optional<std::string> body = {};
};

/// What is known of an answer before its body.
struct HttpHead {
  int status = 0;
  /// The address that gave this answer, after redirects.
  std::string url;
  /// In the order received, with the names in lower case.
  std::vector<HttpHeader> headers;

  /// The first value of the header `name`, in whatever case that is written.
  std::optional<std::string_view> header(std::string_view name) const;
  /// "Content-Type" before its parameters, in lower case; empty when there is none.
  std::string media_type() const;
  /// The charset parameter of "Content-Type", in lower case.
  std::optional<std::string> charset() const;
  /// The body's length as the server claims it; none when the body comes compressed.
  std::optional<std::uint64_t> announced_length() const;
};

struct HttpResponse : HttpHead {
  std::string body;
};

enum class HttpFailure {
  /// The address or a header can't be sent.
  InvalidRequest,
  /// The address, or that of a redirect, has a scheme that the options don't allow.
  SchemeRefused,
  HostNotFound,
  ConnectFailed,
  /// `connect_limit` ran out.
  ConnectTimedOut,
  /// `time_limit` or `head_limit` ran out.
  TimedOut,
  /// The connection was made and then reset or closed too early.
  ConnectionLost,
  TooManyRedirects,
  TooLarge,
  Cancelled,
  /// Anything else, an untrusted certificate among it.
  Other,
};

/// Its text is a clause such as "too many redirects", to stand inside a sentence. It never holds
/// the value of a header.
class HttpError : public Error {
 public:
  HttpError(HttpFailure failure, const std::string& text, bool in_body = false)
      : Error(text), failure(failure), in_body(in_body) {}

  /// Whether any of the time limits ran out.
  bool timed_out() const {
    return failure == HttpFailure::TimedOut || failure == HttpFailure::ConnectTimedOut;
  }

  HttpFailure failure;
  /// Whether the answer's head had already arrived.
  bool in_body;
};

}  // namespace orvu
