#include "base/url.h"

#include <algorithm>

#include "base/encoding.h"
#include "base/text.h"
#include "base/url_host.h"

namespace orvu {
namespace {

constexpr auto npos = std::string_view::npos;

// The punctuation that each part leaves unencoded.
constexpr std::string_view kept_in_userinfo = "!$%&'()*+,-._~";
constexpr std::string_view kept_in_path = R"(!$%&'()*+,-./:;=@[\]^_|~)";
constexpr std::string_view kept_in_opaque_path = R"( !"$%&'()*+,-./:;<=>@[\]^_`{|}~)";
constexpr std::string_view kept_in_query = R"(!$%&'()*+,-./:;=?@[\]^_`{|}~)";
constexpr std::string_view kept_in_special_query = R"(!$%&()*+,-./:;=?@[\]^_`{|}~)";
constexpr std::string_view kept_in_fragment = R"(!#$%&'()*+,-./:;=?@[\]^_{|}~)";

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

/// The standard's "special" schemes have real hosts and take a backslash for a slash.
bool is_special(std::string_view scheme) {
  return scheme == "file" || default_port(scheme);
}

std::string without_stray_blanks(std::string_view text) {
  const auto is_stray = [](unsigned char c) { return c <= ' '; };
  while (!text.empty() && is_stray(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_stray(text.back())) text.remove_suffix(1);
  std::string cleaned(text);
  std::erase_if(cleaned, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
  return cleaned;
}

/// Cuts `text` at the first `mark` and gives what stood behind it.
std::optional<std::string_view> take_after(std::string_view& text, char mark) {
  const auto at = text.find(mark);
  if (at == npos) return std::nullopt;
  const auto tail = text.substr(at + 1);
  text = text.substr(0, at);
  return tail;
}

std::optional<std::string> take_scheme(std::string_view& text) {
  const auto end = std::ranges::find_if_not(
      text, [](char c) { return is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.'; });
  if (end == text.end() || *end != ':' || !is_ascii_letter(text.front())) return std::nullopt;
  const std::string_view scheme(text.begin(), end);
  text.remove_prefix(scheme.size() + 1);
  return ascii_lower(scheme);
}

bool set_port(Url& url, std::string_view digits) {
  if (digits.empty()) return true;
  const auto port = parse_number<std::uint16_t>(digits);
  if (port != default_port(url.scheme)) url.port = port;
  return port.has_value();
}

bool set_authority(Url& url, std::string_view authority) {
  if (authority.empty()) {
    url.host = "";
    return !default_port(url.scheme);
  }
  if (const auto at = authority.rfind('@'); at != npos) {
    auto user = authority.substr(0, at);
    url.password = percent_encode(take_after(user, ':').value_or(""), kept_in_userinfo);
    url.username = percent_encode(user, kept_in_userinfo);
    authority.remove_prefix(at + 1);
  }
  const auto colon = authority.find(':', authority.starts_with('[') ? authority.find(']') : 0);
  url.host = parse_url_host(authority.substr(0, colon), is_special(url.scheme));
  return url.host && (colon == npos || set_port(url, authority.substr(colon + 1)));
}

/// 1 for the segment ".", 2 for "..", however they are encoded; 0 for any other.
int dot_count(std::string_view segment) {
  const auto decoded = percent_decode_leniently(segment);
  return decoded == "." ? 1 : decoded == ".." ? 2 : 0;
}

void drop_last_segment(std::string& path) {
  if (!path.empty()) path.erase(path.rfind('/'));
}

void append_segments(std::string& path, std::string_view segments) {
  for (bool is_last = false; !is_last;) {
    const auto rest = take_after(segments, '/');
    is_last = !rest;
    const int dots = dot_count(segments);
    if (dots == 2) drop_last_segment(path);
    if (dots == 0) path += '/' + percent_encode(segments, kept_in_path);
    if (dots > 0 && is_last) path += '/';
    segments = rest.value_or("");
  }
}

bool set_authority_and_path(Url& url, std::string_view text) {
  const auto slashes = default_port(url.scheme) ? text.find_first_not_of('/') : 2;
  text.remove_prefix(std::min(slashes, text.size()));
  const auto path = take_after(text, '/');
  if (path || is_special(url.scheme)) append_segments(url.path, path.value_or(""));
  return set_authority(url, text);
}

bool has_opaque_path(const Url& url) {
  return !url.host && !url.path.starts_with('/');
}

void set_relative_path(Url& url, std::string_view path) {
  if (path.starts_with('/')) {
    url.path.clear();
    path.remove_prefix(1);
  }
  drop_last_segment(url.path);
  append_segments(url.path, path);
}

/// The address up to its query. `base` is null unless `location` may be relative to it.
std::optional<Url> parse_location(std::string scheme, std::string location, const Url* base) {
  Url url;
  url.scheme = std::move(scheme);
  if (is_special(url.scheme)) std::ranges::replace(location, '\\', '/');

  if (location.starts_with("//") || (!base && default_port(url.scheme))) {
    if (!set_authority_and_path(url, location)) return std::nullopt;
  } else if (base) {
    url = *base;
    if (location.empty()) return url;
    url.query.reset();
    set_relative_path(url, location);
  } else if (url.scheme == "file" || location.starts_with('/')) {
    if (url.scheme == "file") url.host = "";
    set_relative_path(url, location);
  } else {
    url.path = percent_encode(location, kept_in_opaque_path);
  }
  return url;
}

std::optional<Url> parse_url(std::string_view input, const Url* base) {
  const std::string cleaned = without_stray_blanks(input);
  std::string_view rest = cleaned;
  const auto fragment = take_after(rest, '#');
  const auto query = take_after(rest, '?');
  const auto scheme = take_scheme(rest);

  if (scheme && base && !(is_special(*scheme) && *scheme == base->scheme)) base = nullptr;
  if (!scheme && !base) return std::nullopt;
  if (base && has_opaque_path(*base) && !cleaned.starts_with('#')) return std::nullopt;

  auto url = parse_location(base ? base->scheme : *scheme, std::string(rest), base);
  if (!url) return std::nullopt;
  if (query) {
    url->query =
        percent_encode(*query, is_special(url->scheme) ? kept_in_special_query : kept_in_query);
  }
  url->fragment.reset();
  if (fragment) url->fragment = percent_encode(*fragment, kept_in_fragment);
  return url;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  return parse_url(text, nullptr);
}

std::optional<Url> Url::resolve(std::string_view reference) const {
  return parse_url(reference, this);
}

std::string Url::text() const {
  std::string result = scheme + ':';
  if (host) {
    result += "//" + username;
    if (!password.empty()) result += ':' + password;
    if (!username.empty() || !password.empty()) result += '@';
    result += *host;
    if (port) result += ':' + std::to_string(*port);
  } else if (path.starts_with("//")) {
    result += "/.";  // Or the path would be read back as a host.
  }
  result += path;
  if (query) result += '?' + *query;
  if (fragment) result += '#' + *fragment;
  return result;
}

}  // namespace orvu
