/*
 * Turns one call into one or more exchanges and gathers the answer. Every form of sending ends in
 * `stream`, which loops over addresses: each is checked and performed, and then either yields the
 * address for the next round or passes its head and body to the receiver. The gathering forms
 * supply a receiver that fills an `HttpResponse` under a `BodyLimit`.
 */
#include "io/http.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/url.h"
#include "base/utf8.h"
#include "io/http_connections.h"

namespace orvu {
namespace {

void check_address(const std::string& address, const HttpOptions& options) {
  const auto url = Url::parse(address);
  if (!url) throw HttpError(HttpFailure::InvalidRequest, "invalid address: " + address);
  if (url->scheme == "https" || (url->scheme == "http" && options.allow_plain_http)) return;
  throw HttpError(HttpFailure::SchemeRefused,
                  fmt::format("configured for {} only: {}",
                              options.allow_plain_http ? "http and https" : "https", address));
}

/// A line break in a value would smuggle further headers into the request.
void check_headers(const std::vector<HttpHeader>& headers) {
  // Takes an unsigned char so that bytes from 0x80 up, as in UTF-8, don't count as negative and
  // thus as control characters.
  const auto is_control = [](unsigned char c) { return (c < ' ' && c != '\t') || c == 0x7F; };
  for (const auto& [name, value] : headers) {
    if (std::ranges::any_of(value, is_control)) {
      throw HttpError(HttpFailure::InvalidRequest, "invalid value for the header " + name);
    }
  }
}

std::optional<std::string> redirect_target(const HttpHead& head) {
  constexpr int redirect_statuses[] = {301, 302, 303, 307, 308};
  const auto location = head.header("Location");
  if (!location || std::ranges::count(redirect_statuses, head.status) == 0) return std::nullopt;
  // A relative target is resolved against the address that gave the answer. One that can't be
  // resolved is returned as written, for `check_address` to judge.
  const auto target = Url::parse(head.url).value().resolve(*location);
  return target ? target->text() : std::string(*location);
}

}  // namespace

HttpClient::HttpClient(HttpOptions options, std::stop_token stop)
    : options_(std::move(options)),
      stop_(std::move(stop)),
      connections_(std::make_unique<HttpConnections>()) {}

HttpClient::~HttpClient() = default;

HttpResponse HttpClient::send(const HttpRequest& request, BodyLimit limit) {
  return send(request, [limit](const HttpHead&) { return limit; });
}

HttpResponse HttpClient::send(const HttpRequest& request,
                              const std::function<BodyLimit(const HttpHead&)>& limit_for) {
  HttpResponse response;
  BodyLimit limit = BodyLimit::none();
  // A whole body is read on even when exactly full, since only further data shows that it is too
  // long. With `first(3)` reading stops at the third byte, and with `none()` right after the head.
  const auto wants_more = [&] {
    return limit.fail_when_longer || response.body.size() < limit.bytes;
  };
  const auto on_head = [&](const HttpHead& head) {
    // Assigns only the head's part of the response and leaves `body` alone.
    static_cast<HttpHead&>(response) = head;
    limit = limit_for(head);
    return wants_more();
  };
  const auto on_data = [&](std::string_view data) {
    const std::size_t room = limit.bytes - response.body.size();
    if (data.size() > room && limit.fail_when_longer) {
      const auto text =
          fmt::format("the response body is larger than request limit: {}", limit.bytes);
      throw HttpError(HttpFailure::TooLarge, text, true);
    }
    response.body += data.substr(0, room);
    return wants_more();
  };
  stream(request, {on_head, on_data});
  return response;
}

HttpResponse HttpClient::send_for_text(const HttpRequest& request, std::size_t max_bytes) {
  HttpResponse response = send(request, [=](const HttpHead& head) {
    return head.status == 200 ? BodyLimit::whole(max_bytes) : BodyLimit::none();
  });
  // The body of any status but 200 was left unread, so such an answer passes with its status for
  // the caller to look at.
  if (!is_valid_utf8(response.body)) {
    throw HttpError(HttpFailure::Other, "the response body is not valid UTF-8", true);
  }
  return response;
}

// Redirects are followed here rather than by libcurl, so that "Location" is read as a browser
// reads it and each address passes the same check as the first.
void HttpClient::stream(const HttpRequest& request, const HttpReceiver& receiver) {
  check_headers(request.headers);
  const auto started = std::chrono::steady_clock::now();
  const bool follows_redirects = options_.max_redirects > 0 && request.method == "GET";

  std::optional<std::string> next_address = request.url;
  const auto on_head = [&](const HttpHead& head) {
    if (follows_redirects) next_address = redirect_target(head);
    return !next_address && receiver.on_head(head);
  };
  // Counts the redirects already followed: with a maximum of 2, three addresses are requested and
  // a fourth throws.
  for (int redirects = 0; next_address; ++redirects) {
    if (redirects > options_.max_redirects) {
      throw HttpError(HttpFailure::TooManyRedirects, "too many redirects");
    }
    // Emptied before the exchange, so that the loop ends unless `on_head` finds another redirect.
    // The string must outlive `perform`, which gets a reference to it.
    const std::string address = *std::exchange(next_address, std::nullopt);
    check_address(address, options_);
    connections_->perform({request, address, options_, started, {on_head, receiver.on_data}},
                          stop_);
  }
}

}  // namespace orvu
