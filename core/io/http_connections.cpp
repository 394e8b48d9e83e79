/*
 * Runs one HTTP exchange at a time on libcurl's multi interface, which can wait with a deadline
 * and be woken by a stop request. `perform` builds a `Transfer`, whose constructor sets up the
 * request and whose `run` alternates between letting libcurl work and sleeping until something
 * happens. Header and body bytes come back through `forward`, which notes a refusal or an
 * exception for `finish` to sort out. The multi handle outlives the transfers, so its open
 * connections can serve later ones.
 */
#include "io/http_connections.h"

#include <algorithm>
#include <exception>
#include <new>

#include "base/text.h"
#include "platform/environment.h"

namespace orvu {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

HttpFailure classify(CURLcode code) {
  switch (code) {
    case CURLE_URL_MALFORMAT: return HttpFailure::InvalidRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpFailure::HostNotFound;
    case CURLE_COULDNT_CONNECT: return HttpFailure::ConnectFailed;
    // libcurl is given the connect limit only; `Transfer` watches the others.
    case CURLE_OPERATION_TIMEDOUT: return HttpFailure::ConnectTimedOut;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2_STREAM: return HttpFailure::ConnectionLost;
    default: return HttpFailure::Other;
  }
}

/// One exchange in flight on `multi`; destroying it abandons whatever is left of it.
class Transfer {
 public:
  Transfer(CURLM* multi, const HttpExchange& exchange) : multi_(multi), exchange_(exchange) {
    if (!easy_) throw std::bad_alloc();
    head_.url = exchange.address;
    set_policy(exchange.options);
    set_request(exchange.request);
    set(CURLOPT_HEADERFUNCTION, &forward<&Transfer::receive_header_line>);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_WRITEFUNCTION, &forward<&Transfer::receive_data>);
    set(CURLOPT_WRITEDATA, this);
    // Comes last: if a setter above throws, the destructor doesn't run, and the handle would be
    // freed while still attached.
    curl_multi_add_handle(multi_, easy_.get());
  }

  Transfer(const Transfer&) = delete;
  // Runs before the members are destroyed, so the handle leaves `multi_` before it is cleaned up.
  ~Transfer() { curl_multi_remove_handle(multi_, easy_.get()); }

  void run(const std::stop_token& stop) {
    // `curl_multi_wakeup` may be called from another thread. It makes the poll below return, and
    // the loop then sees the stop.
    const std::stop_callback wake(stop, [this] { curl_multi_wakeup(multi_); });
    while (!stop.stop_requested()) {
      int running = 0;
      check(curl_multi_perform(multi_, &running));
      // Looked at before the time, so an exchange that has just completed isn't reported as timed
      // out.
      if (running == 0) return finish();
      const milliseconds left = time_left();
      if (left <= milliseconds(0)) fail(HttpFailure::TimedOut, "the connection timed out");
      check(curl_multi_poll(multi_, nullptr, 0, static_cast<int>(left.count()), nullptr));
    }
    fail(HttpFailure::Cancelled, "the request was cancelled");
  }

 private:
  template <typename Value>
  void set(CURLoption option, Value value) {
    // `curl_easy_setopt` is variadic and converts nothing, so numbers must be passed as exactly
    // `long` or `curl_off_t`, hence the `1L` below.
    const CURLcode code = curl_easy_setopt(easy_.get(), option, value);
    if (code != CURLE_OK) fail(HttpFailure::InvalidRequest, curl_easy_strerror(code));
  }

  void set_policy(const HttpOptions& options) {
    set(CURLOPT_PROTOCOLS_STR, options.allow_plain_http ? "http,https" : "https");
    set(CURLOPT_USERAGENT, options.user_agent.c_str());
    set(CURLOPT_ACCEPT_ENCODING, "gzip, br");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Otherwise a time-out or a stop would wait for a name look-up that hangs.
    set(CURLOPT_QUICK_EXIT, 1L);
    if (options.connect_limit) {
      set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_limit->count()));
    }
    if (!options.use_proxy) set(CURLOPT_PROXY, "");
    if (const auto file = environment_variable("SSL_CERT_FILE")) set(CURLOPT_CAINFO, file->c_str());
  }

  void set_request(const HttpRequest& request) {
    set(CURLOPT_URL, exchange_.address.c_str());
    set(CURLOPT_PATH_AS_IS, 1L);
    set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    for (const auto& [name, value] : request.headers) add_header_line(name + ": " + value);
    // libcurl doesn't copy the data, so the request must stay alive until the transfer is over.
    // The size is given separately because a body may contain zero bytes.
    if (request.body) {
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
      set(CURLOPT_POSTFIELDS, request.body->data());
      add_header_line("Expect:");  // Keeps libcurl from waiting for leave to send a large body.
    }
    set(CURLOPT_HTTPHEADER, header_lines_.get());
  }

  void add_header_line(const std::string& line) {
    curl_slist* list = curl_slist_append(header_lines_.get(), line.c_str());
    if (!list) throw std::bad_alloc();
    // Appending to a list returns the same first node, so only the first call has something to
    // take over. After a failed append the old list is still owned.
    if (!header_lines_) header_lines_.reset(list);
  }

  /// Hands libcurl's bytes to `receive`. An exception must not unwind through libcurl.
  template <bool (Transfer::*receive)(std::string_view)>
  static std::size_t forward(char* bytes, std::size_t, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    try {
      if (!transfer.ended_early_ && (transfer.*receive)({bytes, count})) return count;
    } catch (...) {
      transfer.thrown_ = std::current_exception();
    }
    // Remembered because libcurl reports the abort as an error of its own, while `finish` must
    // tell a deliberate end from a failure.
    transfer.ended_early_ = true;
    return CURL_WRITEFUNC_ERROR;
  }

  bool receive_header_line(std::string_view line) {
    if (in_body_) return true;  // A trailer.
    if (trim(line).empty()) return receive_head();
    const auto colon = line.find(':');
    if (line.starts_with("HTTP/")) {
      // A status line starts a new head, so the headers of an interim answer are dropped.
      head_.headers.clear();
    } else if (colon != line.npos) {
      head_.headers.push_back(
          {ascii_lower(line.substr(0, colon)), std::string(trim(line.substr(colon + 1)))});
    }
    return true;
  }

  bool receive_head() {
    long status = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) return true;  // An interim answer; the real one follows.
    head_.status = static_cast<int>(status);
    // From here on `head_limit` no longer counts, and failures are marked as having come after the
    // head.
    in_body_ = true;
    return exchange_.receiver.on_head(head_);
  }

  bool receive_data(std::string_view data) { return exchange_.receiver.on_data(data); }

  milliseconds time_left() const {
    const HttpOptions& options = exchange_.options;
    milliseconds limit = options.time_limit;
    if (!in_body_ && options.head_limit) limit = std::min(limit, *options.head_limit);
    // With limits of 30 s for the call and 10 s for the head, 4 s after the start leaves 6 s
    // before the head has arrived and 26 s after it. Rounding up keeps a remainder below a
    // millisecond from counting as none.
    return std::chrono::ceil<milliseconds>(exchange_.started + limit - steady_clock::now());
  }

  void finish() const {
    // Must precede the next check, because an exception sets `ended_early_` too and would be lost.
    if (thrown_) std::rethrow_exception(thrown_);
    if (ended_early_) return;
    int queued = 0;
    const CURLMsg* outcome = curl_multi_info_read(multi_, &queued);
    CURLcode code = outcome ? outcome->data.result : CURLE_FAILED_INIT;
    // An exchange that libcurl calls complete but that brought no final head counts as a lost
    // connection.
    if (code == CURLE_OK && !in_body_) code = CURLE_GOT_NOTHING;
    if (code != CURLE_OK) fail(classify(code), curl_easy_strerror(code));
  }

  void check(CURLMcode code) const {
    if (code != CURLM_OK) fail(HttpFailure::Other, curl_multi_strerror(code));
  }

  [[noreturn]] void fail(HttpFailure failure, const std::string& text) const {
    throw HttpError(failure, text, in_body_);
  }

  CURLM* multi_;
  // Only a reference: the exchange must outlive the transfer.
  const HttpExchange& exchange_;
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_lines_{nullptr,
                                                                            curl_slist_free_all};
  // Declared after `header_lines_` and so destroyed before it, since the handle uses that list.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy_{curl_easy_init(), curl_easy_cleanup};
  HttpHead head_;
  bool in_body_ = false;
  bool ended_early_ = false;
  std::exception_ptr thrown_;
};

CURLM* new_multi_handle() {
  // Runs once per process, even with several threads. A failure is kept too, so each later call
  // throws as well.
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (initialised != CURLE_OK) throw HttpError(HttpFailure::Other, curl_easy_strerror(initialised));
  CURLM* multi = curl_multi_init();
  if (!multi) throw std::bad_alloc();
  return multi;
}

}  // namespace

HttpConnections::HttpConnections() : multi_(new_multi_handle(), curl_multi_cleanup) {}

void HttpConnections::perform(const HttpExchange& exchange, const std::stop_token& stop) {
  // The temporary is destroyed at the end of the statement, also when `run` throws, which leaves
  // the multi handle free for the next exchange.
  Transfer(multi_.get(), exchange).run(stop);
}

}  // namespace orvu
