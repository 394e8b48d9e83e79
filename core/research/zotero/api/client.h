#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "io/http.h"
#include "research/zotero/failure.h"

namespace orvu::zotero {

inline constexpr size_t mebibyte = 1024 * 1024;
inline constexpr size_t answer_cap = 64 * mebibyte;

/// All pages of a list.
struct Listing {
  std::vector<Json> entries;
  /// The library's version, as far as the pages gave one.
  std::optional<uint64_t> version;
  /// The library changed between two pages, so entries may be repeated or missing.
  bool shifted = false;
};

/// The one road to Zotero's web API: HTTPS only, no redirects, answers of bounded size. Once Zotero
/// has asked for a pause, nothing is sent until it is over. Serves one command on one thread.
///
/// Every function throws `ApiError` when no answer came, the key was refused or a pause is due.
class ZoteroClient {
 public:
  /// `address` is the API's origin. Only that origin ever sees `key`.
  ZoteroClient(std::string address, std::string key, std::stop_token stop);

  /// Sends `request`, whose `url` is a path, to the API. Any other status is an answer.
  HttpResponse api_request(HttpRequest request, size_t cap = answer_cap);
  /// Sends `request` to the file storage, at whatever address the API named, without the key.
  HttpResponse storage_request(const HttpRequest& request, size_t cap = answer_cap);

  /// The JSON of a 200 answer.
  Json api_get(const std::string& path);
  Listing get_all_pages(const std::string& path);

 private:
  HttpResponse exchange(const HttpRequest& request, size_t cap);
  ApiError transport_error(const HttpError& error, size_t cap) const;
  void fail_when_throttled(const HttpResponse& answer);
  void fail_while_pausing() const;

  struct Pause {
    std::chrono::steady_clock::time_point start;
    uint64_t seconds;
  };

  std::string address_;
  std::string key_;
  HttpClient http_;
  std::optional<Pause> pause_;
};

/// The header `name` as a number; nothing when it is absent or anything else.
std::optional<uint64_t> response_header(const HttpHead& answer, std::string_view name);
std::optional<uint64_t> last_modified_version(const HttpHead& answer);

/// "status 409", with the beginning of the body when there is one.
std::string status_error(const HttpResponse& answer);

/// The JSON of a 200 answer. Throws `ApiError` for another status or a body that is no JSON.
Json json_body(const HttpResponse& answer);

}  // namespace orvu::zotero
