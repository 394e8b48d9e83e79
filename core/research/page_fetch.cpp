/*
 * Loads the page behind a link card, draws its details and readable text from it, and stores the
 * result beside the card. `fetch_page` runs in two stages: `download` does the network work and
 * gathers everything in memory, and only then do files change. When a replacement is asked for,
 * the earlier version is set aside before the first write and swapped back if storing fails.
 * Connection failures and HTTP error statuses for the page become sentences that name the site,
 * whereas a failed preview image just leaves the card without one.
 */
#include "research/page_fetch.h"

#include <algorithm>

#include "base/charset.h"
#include "base/encoding.h"
#include "base/text.h"
#include "base/time.h"
#include "base/utf8.h"
#include "base/version.h"
#include "io/http.h"
#include "platform/folders.h"
#include "research/attachments.h"
#include "research/card_files.h"
#include "research/card_names.h"
#include "research/fetched_versions.h"
#include "research/page_meta.h"
#include "research/saved_page.h"
#include "research/web_address.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;

// The two limits act differently: a page is asked for up to its first 5 MiB, while an image over 8
// MiB is dropped, since part of an image is of no use.
constexpr std::size_t max_page_bytes = 5 * 1024 * 1024;
constexpr std::size_t max_image_bytes = 8 * 1024 * 1024;
constexpr std::size_t charset_window = 4096;
constexpr std::size_t id_limit = 63;

/// Some sites send a reduced page to anything that doesn't look like a browser.
std::string page_user_agent() {
  return "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
         "Orvu/" +
         std::string(orvu_version());
}

struct PreviewType {
  std::string_view media_type;
  std::string_view extension;
};

// Serves two purposes: it maps a media type to the extension a preview is stored under, and it
// lists the extensions under which an older preview may lie. An extension added here is therefore
// also cleaned up by `store_preview`.
constexpr PreviewType preview_types[] = {
    {"image/png", "png"}, {"image/jpeg", "jpg"},  {"image/jpg", "jpg"},
    {"image/gif", "gif"}, {"image/webp", "webp"}, {"image/svg+xml", "svg"},
};

struct Preview {
  std::string bytes;
  std::string extension;
};

// Each call builds its own client, so the image request gets its own time limit, 15 seconds beside
// the page's 20.
HttpClient page_client(std::chrono::seconds time_limit, std::stop_token stop) {
  return HttpClient({.time_limit = time_limit,
                     .connect_limit = 8s,
                     .max_redirects = 8,
                     .allow_plain_http = true,
                     .user_agent = page_user_agent()},
                    std::move(stop));
}

/// The host as messages name it: without any leading "www.".
std::string host_for_messages(const Url& address) {
  // The view below points into this string, so it has to live until the result is copied out.
  const std::string whole = address.host.value_or("");
  std::string_view host = whole;
  while (consume_prefix(host, "www.")) {
  }
  return std::string(host);
}

Error describe_fetch_error(const std::string& host, const HttpError& error) {
  // Checked before the kind of failure: once the body has begun, the site did answer, so sentences
  // about reaching it or about its redirects would mislead. A timeout in the middle of the body
  // also ends here.
  if (error.in_body) return Error("The connection to {} failed. You might be offline.", host);
  switch (error.failure) {
    case HttpFailure::HostNotFound:
      return Error("Orvu couldn't reach {}. You might be offline.", host);
    case HttpFailure::TooManyRedirects: return Error("{} redirected too many times.", host);
    case HttpFailure::ConnectFailed:
    case HttpFailure::ConnectionLost:
      return Error("The connection to {} failed. You might be offline.", host);
    case HttpFailure::TimedOut:
    case HttpFailure::ConnectTimedOut: return Error("{} took too long to answer.", host);
    // The address was checked before the fetch, so these come from where a redirect leads.
    case HttpFailure::SchemeRefused:
      return Error("{} sent Orvu on to an address that isn't a web page, so Orvu didn't follow it.",
                   host);
    case HttpFailure::InvalidRequest:
      return Error("{} sent Orvu on to an address that can't be loaded.", host);
    case HttpFailure::TooLarge: return Error("{} sent more than Orvu keeps of a page.", host);
    case HttpFailure::Cancelled: return Error("Loading {} was stopped.", host);
    // Such as a certificate that isn't trusted; the client's own words are no help to the writer.
    case HttpFailure::Other: break;
  }
  return Error("Orvu couldn't load the page from {}. Check the address and try again.", host);
}

void require_success(const std::string& host, int status) {
  // Redirects that the client followed don't show up here; whatever status below 400 is left
  // counts as success.
  if (status < 400) return;
  if (status == 401 || status == 403) throw Error("{} didn't allow Orvu to load this page.", host);
  if (status == 404 || status == 410) throw Error("{} says this page doesn't exist.", host);
  if (status == 429) throw Error("{} asked Orvu to slow down. Try again later.", host);
  throw Error("{} answered with an error ({}).", host, status);
}

bool is_web_page(std::string_view media_type) {
  // An answer without a media type is taken for a page, so a server that leaves out the header
  // still works. Looking for "html" anywhere also covers "application/xhtml+xml".
  return media_type.empty() || contains(media_type, "html") || media_type.starts_with("text/");
}

/// The charset that the head names, or else the first declaration in the page's beginning.
std::string charset_label(const HttpHead& head, std::string_view body) {
  if (const auto named = head.charset()) return *named;
  // Turning the bytes into valid UTF-8 first lets the search work on a page in any
  // ASCII-compatible charset, and lower-casing finds "CHARSET=" too.
  const std::string window = ascii_lower(lossy_utf8(body.substr(0, charset_window)));
  const auto at = window.find("charset=");
  if (at == std::string::npos) return "";
  // Skips the eight characters of "charset=". From `<meta charset="UTF-8">` the rest starts with a
  // quote, which is dropped, and the label ends at the closing quote, giving "utf-8".
  std::string_view rest = std::string_view(window).substr(at + 8);
  while (rest.starts_with('\'') || rest.starts_with('"')) rest.remove_prefix(1);
  const auto end = std::ranges::find_if_not(
      rest, [](char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '_'; });
  return std::string(rest.begin(), end);
}

std::string decode_page(const HttpHead& head, std::string_view body) {
  // Web pages labelled Latin-1 or ASCII are by convention read as Windows-1252, which adds
  // characters such as curly quotes.
  const bool says_windows_1252 =
      is_one_of(charset_label(head, body),
                {"ascii", "us-ascii", "latin1", "latin-1", "iso-8859-1", "cp1252", "windows-1252"});
  // The bytes outweigh the label: a page that claims "latin1" but is valid UTF-8 is read as UTF-8.
  // A lone 0x93 isn't valid UTF-8, so with that label it decodes to an opening curly quote.
  if (says_windows_1252 && !is_valid_utf8(body)) return decode_charset(body, Charset::Windows1252);
  return lossy_utf8(body);
}

std::optional<std::string> preview_extension(const HttpHead& head, std::string_view address) {
  const std::string media_type = head.media_type();
  const auto* type = std::ranges::find(preview_types, media_type, &PreviewType::media_type);
  if (type != std::end(preview_types)) return std::string(type->extension);

  // The query and fragment go first, so "/Photo.JPEG?v=1.2" ends in "jpeg" rather than in "2" and
  // is stored as "jpg".
  const std::string path = ascii_lower(address.substr(0, address.find_first_of("?#")));
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string ending = path.substr(dot + 1);
  if (ending == "jpeg") return "jpg";
  // Without a dot in the file name the ending may be part of the host or path, such as "org/logo".
  // The fixed list turns those away and keeps odd text out of the stored file's name.
  if (is_one_of(ending, {"png", "jpg", "gif", "webp", "svg"})) return ending;
  return std::nullopt;
}

/// The preview image at `address`; nothing on any failure, as a card does well without one.
std::optional<Preview> fetch_image(const std::string& address, std::stop_token stop) {
  // Set while the head is examined and read after the request. It stays empty when the head rules
  // the image out, which the check after the request relies on.
  std::optional<std::string> extension;
  try {
    const HttpRequest request{
        .url = address,
        .headers = {{"Accept", "image/png,image/jpeg,image/webp,image/gif,image/svg+xml;q=0.8"}}};
    const HttpResponse answer =
        page_client(15s, std::move(stop)).send(request, [&](const HttpHead& head) {
          const auto length = head.announced_length();
          if (head.status != 200 || (length && *length > max_image_bytes)) return BodyLimit::none();
          extension = preview_extension(head, address);
          // The extra byte tells an image of exactly 8 MiB, 8,388,608 bytes, from a larger one
          // whose length wasn't announced: 8,388,609 bytes in hand mean it is too large.
          return extension ? BodyLimit::first(max_image_bytes + 1) : BodyLimit::none();
        });
    if (!extension || answer.body.empty() || answer.body.size() > max_image_bytes) return {};
    return Preview{answer.body, *extension};
  } catch (const Error&) {
    return std::nullopt;
  }
}

/// What the fetch found, before anything is stored.
struct FetchedPage {
  FetchResult result;
  std::optional<std::string> saved_page;
  std::optional<Preview> preview;
};

FetchedPage download(const Url& address, const std::string& date, std::stop_token stop) {
  const std::string host = host_for_messages(address);
  const HttpRequest request{
      .url = address.text(),
      .headers = {{"Accept", "text/html,application/xhtml+xml;q=0.9,*/*;q=0.5"},
                  {"Accept-Language", "en;q=0.9,*;q=0.5"}}};
  HttpResponse answer;
  try {
    // `stop` is copied here, not moved, because the preview request further down needs it too. The
    // body is asked for only when the status and media type make it worth reading.
    answer = page_client(20s, stop).send(request, [](const HttpHead& head) {
      const bool wanted = head.status < 400 && is_web_page(head.media_type());
      return wanted ? BodyLimit::first(max_page_bytes) : BodyLimit::none();
    });
  } catch (const HttpError& error) {
    throw describe_fetch_error(host, error);
  }
  // An error status arrives as an ordinary answer, not as an exception, so it needs its own check
  // before the page is built.
  require_success(host, answer.status);

  FetchedPage page;
  page.result.url = answer.url;
  const std::string media_type = answer.media_type();
  if (!is_web_page(media_type)) {
    page.result.title = file_name_from_url(answer.url);
    page.result.site = get_site_from_url(answer.url);
    // The first request asked for no body from an image, so an image address is loaded a second
    // time to serve as its own preview.
    if (media_type.starts_with("image/")) page.preview = fetch_image(answer.url, stop);
    return page;
  }

  // The address after redirects is the base for relative links: "/img.png" belongs to the site
  // that finally answered, not to the one the card names.
  const PageMeta meta = extract_page_meta(decode_page(answer, answer.body), answer.url);
  page.result.title = meta.title;
  page.result.description = meta.description;
  page.result.site = meta.site;
  page.saved_page = build_saved_page(meta, answer.url, date);
  if (meta.image) page.preview = fetch_image(*meta.image, stop);
  return page;
}

/// Replaces the card's preview, whatever its type was, and answers its reference.
std::string store_preview(const ResearchSpace& space, const std::string& id, const Preview& preview,
                          const WriteNotice& notice) {
  // A new preview of the same type overwrites the old one by name. One of another type wouldn't,
  // so a JPEG that follows a PNG has the PNG removed here.
  for (const PreviewType& type : preview_types) {
    if (type.extension == preview.extension) continue;
    // A stale preview of another type only takes room; failing to remove it harms nothing.
    attempt(
        [&] { remove_file(resolve_research_file(space, preview_reference(id, type.extension))); });
  }
  const std::string name = fmt::format("{}-preview.{}", id, preview.extension);
  return write_research_file(space, name, preview.bytes, notice);
}

}  // namespace

FetchResult fetch_page(const ResearchSpace& space, const PageRequest& request,
                       const WriteNotice& notice, std::stop_token stop) {
  // Taken before the download, so the result and the date given to the saved page come from the
  // same moment, even when the download runs past midnight.
  const std::string fetched = utc_timestamp_now();
  const Url address = parse_web_address(request.url);
  FetchedPage page = download(address, fetched.substr(0, 10), std::move(stop));
  // The id becomes part of the preview's file name, so it has to pass before anything is set aside
  // or stored.
  if (!is_plain_name(request.id, id_limit)) throw Error("{} isn't a card id.", request.id);

  FetchResult& result = page.result;
  result.fetched = fetched;
  if (request.replace) {
    try {
      // Has to come before the writes below, which would overwrite the files that a later swap
      // brings back.
      result.replaced = keep_earlier_version(space, request.name, request.id);
    } catch (const Error& error) {
      throw Error("Couldn't keep the earlier version: {}", store_failure_text(error));
    }
  }
  try {
    if (page.preview) result.image = store_preview(space, request.id, *page.preview, notice);
    if (page.saved_page) {
      result.page = write_saved_page(space, request.name, *page.saved_page, notice);
    }
  } catch (const Error& error) {
    // A token exists only if a version was set aside above; without one there is nothing to swap
    // back. The error from the failed write is the one reported, whether or not the swap succeeds.
    if (result.replaced) {
      // The earlier files come back; should that fail too, they still lie under the token.
      attempt([&] { swap_fetched_version(space, request.name, request.id, *result.replaced); });
    }
    throw Error(store_failure_text(error));
  }
  return result;
}

std::optional<std::string> file_name_from_url(std::string_view text) {
  const auto address = Url::parse(text);
  if (!address || !address->path.starts_with('/')) return std::nullopt;
  std::string_view last;
  // The path is split before it is decoded, so an escaped slash, as in "a%2Fb", stays inside its
  // segment. Empty segments are passed over, so "/x/y/" gives "y".
  for (const std::string_view segment : split(std::string_view(address->path).substr(1), "/")) {
    if (!segment.empty()) last = segment;
  }
  // Decoded bytes need not be UTF-8; the repair keeps the name usable as text.
  std::string name = lossy_utf8(percent_decode_leniently(last));
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace orvu
