/*
 * Sends the HTTP requests for the Zotero API and its file storage and turns failures into
 * `ApiError`. Both kinds of request pass through `exchange`, which refuses to send while a pause
 * lasts, and `fail_when_throttled`, which starts one; API requests also get the address, version
 * and key. The pause is kept in the client, so it holds back each later request made through the
 * same object. The free functions at the end read headers and bodies for callers.
 */
#include "research/zotero/api/client.h"

#include "base/text.h"
#include "io/service_addresses.h"

namespace orvu::zotero {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The most entries Zotero gives in one page. `get_all_pages` takes a shorter page for the last
// one.
constexpr size_t page_size = 100;
// Used when a 429 or 503 names no time to wait.
constexpr uint64_t default_pause_seconds = 60;
constexpr size_t quoted_body_length = 200;

// Falls back to the other header also when the preferred one is there but isn't a number, such as
// a date.
std::optional<uint64_t> either_header(const HttpHead& answer, std::string_view preferred,
                                      std::string_view other) {
  const auto value = response_header(answer, preferred);
  return value ? value : response_header(answer, other);
}

}  // namespace

ZoteroClient::ZoteroClient(std::string address, std::string key, std::stop_token stop)
    : address_(std::move(address)),
      key_(std::move(key)),
      http_({.time_limit = 120s, .connect_limit = 10s}, std::move(stop)) {}

HttpResponse ZoteroClient::api_request(HttpRequest request, size_t cap) {
  request.url.insert(0, address_);
  // The key is added here and not in `exchange`, so storage requests go out without it.
  request.headers.insert(request.headers.begin(),
                         {{"Zotero-API-Version", "3"}, {"Zotero-API-Key", key_}});
  HttpResponse answer = exchange(request, cap);

  // Noted before the status is looked at, since a successful answer can ask for a pause too. That
  // answer is still returned, and the next request is refused.
  if (const auto seconds = either_header(answer, "Backoff", "Retry-After")) {
    pause_ = Pause{Clock::now(), *seconds};
  }
  if (answer.status == 401 || answer.status == 403) throw ApiError::auth();
  fail_when_throttled(answer);
  return answer;
}

// A 401 or 403 from the storage comes back as a plain status, because the request carried no API
// key that could have been refused.
HttpResponse ZoteroClient::storage_request(const HttpRequest& request, size_t cap) {
  HttpResponse answer = exchange(request, cap);
  fail_when_throttled(answer);
  return answer;
}

Json ZoteroClient::api_get(const std::string& path) {
  return json_body(api_request({.url = path}));
}

Listing ZoteroClient::get_all_pages(const std::string& path) {
  const char separator = contains(path, "?") ? '&' : '?';
  Listing listing;
  while (true) {
    // The start is the number of entries received, so 230 entries are asked for from 0, 100 and
    // 200.
    const HttpResponse answer =
        api_request({.url = fmt::format("{}{}limit={}&start={}", path, separator, page_size,
                                        listing.entries.size())});
    Json page = json_body(answer);
    if (!page.is_array()) throw ApiError::unexpected("expected a list");
    for (Json& entry : page) listing.entries.push_back(std::move(entry));

    if (const auto version = last_modified_version(answer)) {
      // Pages with different versions mean that the library changed during the listing, so entries
      // may have moved between pages. The mark stays set even if later pages agree.
      if (listing.version && listing.version != version) listing.shifted = true;
      listing.version = version;
    }
    const auto total = response_header(answer, "Total-Results");
    // With a total of 200, the second full page ends the loop; without that header a third, empty
    // page has to.
    if (page.size() < page_size || (total && listing.entries.size() >= *total)) return listing;
  }
}

// The pause is checked before anything is sent, for the API and the storage alike.
HttpResponse ZoteroClient::exchange(const HttpRequest& request, size_t cap) {
  fail_while_pausing();
  try {
    return http_.send(request, BodyLimit::whole(cap));
  } catch (const HttpError& error) {
    throw transport_error(error, cap);
  }
}

// The order of the checks decides the words: an answer over the cap is named as such even if it
// failed within the body, and a timeout within the body counts as a failed connection.
ApiError ZoteroClient::transport_error(const HttpError& error, size_t cap) const {
  const HttpFailure failure = error.failure;
  if (failure == HttpFailure::InvalidRequest) return ApiError::unexpected(error.what());
  if (failure == HttpFailure::TooLarge) {
    return ApiError::unexpected(fmt::format("the answer was larger than {} MB", cap / mebibyte));
  }
  if (error.in_body || failure == HttpFailure::ConnectFailed ||
      failure == HttpFailure::ConnectionLost) {
    return ApiError::offline("the connection failed, you might be offline");
  }
  if (error.timed_out()) return ApiError::offline("the connection timed out");
  if (failure == HttpFailure::HostNotFound) {
    return ApiError::offline(service_host(address_) + " couldn't be found, you might be offline");
  }
  // A file's address that leads off the secure web; the client's own words name the address.
  if (failure == HttpFailure::SchemeRefused) {
    return ApiError::offline(
        "Zotero sent Orvu on to an address that isn't a secure web address, so Orvu didn't "
        "follow it");
  }
  return ApiError::offline(error.what());
}

// Starts the pause before throwing, so the following request is stopped here without reaching
// Zotero. "Retry-After" comes first, as it belongs to the refusal.
void ZoteroClient::fail_when_throttled(const HttpResponse& answer) {
  if (answer.status != 429 && answer.status != 503) return;
  const uint64_t seconds =
      either_header(answer, "Retry-After", "Backoff").value_or(default_pause_seconds);
  pause_ = Pause{Clock::now(), seconds};
  throw ApiError::rate_limited(seconds);
}

void ZoteroClient::fail_while_pausing() const {
  if (!pause_) return;
  // Counted in seconds from its start, since the length may be more than the clock can hold.
  const auto passed = static_cast<uint64_t>((Clock::now() - pause_->start) / 1s);
  if (passed >= pause_->seconds) return;
  // Can't wrap around, because `passed` is smaller than the length. The second under way isn't
  // counted: 0.4 seconds into a pause of 30 gives 29. In the last second the result is 0, which is
  // raised to 1.
  const uint64_t whole_seconds_left = pause_->seconds - passed - 1;
  throw ApiError::rate_limited(std::max<uint64_t>(whole_seconds_left, 1));
}

// Empty for a missing header as well as for one that isn't a whole number, so callers handle both
// alike.
std::optional<uint64_t> response_header(const HttpHead& answer, std::string_view name) {
  std::string_view value = trim_characters(answer.header(name).value_or(""), " \t");
  consume_prefix(value, "+");
  return parse_number<uint64_t>(value);
}

std::optional<uint64_t> last_modified_version(const HttpHead& answer) {
  return response_header(answer, "Last-Modified-Version");
}

// The body is cut by code points, so a long error page stays short and no character is split.
std::string status_error(const HttpResponse& answer) {
  const std::string body = lossy_utf8(answer.body);
  if (is_blank(body)) return fmt::format("status {}", answer.status);
  return fmt::format("status {}, {}", answer.status,
                     first_code_points(trim(body), quoted_body_length));
}

// Any status but 200 throws, even a 204, so this is for requests whose answer must have a body.
Json json_body(const HttpResponse& answer) {
  if (answer.status != 200) throw ApiError::unexpected(status_error(answer));
  try {
    return parse_json(answer.body);
  } catch (const JsonError& error) {
    throw ApiError::unexpected(fmt::format("the answer wasn't valid JSON ({})", error.what()));
  }
}

}  // namespace orvu::zotero
