/*
 * Talks over HTTP to the Better BibTeX add-on of a Zotero on this computer: it probes for it, lets
 * the user pick citations and exports records. Requests share one sending function, and failures
 * become sentences for the user. Picks also share a stop source under a mutex, through which a
 * newer pick or a cancellation ends the one that waits.
 */
#include "research/zotero/local_zotero.h"

#include <algorithm>

#include "base/json.h"
#include "base/text.h"
#include "io/http.h"
#include "research/zotero/citation_keys.h"

namespace orvu {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t max_answer_bytes = 8 * 1024 * 1024;

/// Zotero is only ever sought on this computer; a test may move it to another port, never away.
constexpr std::string_view zotero_host = "127.0.0.1";

// Checked at compile time against `zotero_host`, so changing that constant to a remote address
// breaks the build.
constexpr bool is_loopback_host(std::string_view host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}
static_assert(is_loopback_host(zotero_host), "the Zotero address is local");

HttpResponse send_locally(const HttpRequest& request, std::chrono::seconds time_limit,
                          std::stop_token stop) {
  const HttpOptions options{
      .time_limit = time_limit, .connect_limit = 2s, .allow_plain_http = true, .use_proxy = false};
  return HttpClient(options, std::move(stop)).send_for_text(request, max_answer_bytes);
}

Error unexpected_answer(std::string_view detail) {
  return Error("Zotero answered in a way Orvu didn't expect: {}", detail);
}

Error request_failure(const HttpError& error) {
  // A connection lost before the body counts as Zotero not running. Once a body has begun,
  // something did answer, so the failure is reported as an unexpected answer instead.
  const bool nobody_answered = error.failure == HttpFailure::ConnectFailed ||
                               error.failure == HttpFailure::ConnectTimedOut ||
                               (error.failure == HttpFailure::ConnectionLost && !error.in_body);
  if (nobody_answered) return Error("Zotero isn't running. Open Zotero and try again.");
  return unexpected_answer(error.what());
}

std::string accepted_text(HttpResponse answer) {
  if (answer.status == 404) throw Error("Zotero is running, but Better BibTeX isn't installed.");
  if (answer.status != 200) throw unexpected_answer(fmt::format("status {}", answer.status));
  return std::move(answer.body);
}

std::string exported_records(const Json& answer) {
  // JSON-RPC reports its errors inside an answer with status 200, so they have to be looked for
  // here, after the status check.
  if (answer.contains("error")) {
    const Json& message = json_member(answer["error"], "message");
    throw unexpected_answer(message.is_string() ? json_text(message) : "unknown error");
  }
  const Json& result = json_member(answer, "result");
  if (result.is_string()) return json_text(result);

  // Older versions of the add-on answer with a status, a media type and then the records.
  if (result.is_array()) {
    // Searches from the back, since the records come last: [200, "text/plain", "@book{a}"] gives
    // "@book{a}". Without records the search ends at "text/plain", which the test for "@" turns
    // away.
    const auto last_text =
        std::find_if(result.rbegin(), result.rend(), std::mem_fn(&Json::is_string));
    if (last_text != result.rend() && contains(json_text(*last_text), "@"))
      return json_text(*last_text);
  }
  throw unexpected_answer("the export had no BibTeX in it");
}

}  // namespace

LocalZotero::LocalZotero(std::uint16_t port)
    : address_(fmt::format("http://{}:{}/better-bibtex", zotero_host, port)) {}

ZoteroStatus LocalZotero::probe(std::stop_token stop) const {
  try {
    const auto answer = send_locally({.url = address_ + "/cayw?probe=true"}, 3s, std::move(stop));
    return trim(answer.body) == "ready" ? ZoteroStatus::Ready : ZoteroStatus::NoBetterBibtex;
  } catch (const HttpError& error) {
    // A failure within the body still proves that something listens on the port. Other failures, a
    // fired `stop` among them, count as not running.
    return error.in_body ? ZoteroStatus::NoBetterBibtex : ZoteroStatus::NotRunning;
  }
}

std::optional<std::vector<std::string>> LocalZotero::pick(std::stop_token stop) {
  std::stop_source abandon = supersede_pick();
  // Links the caller's `stop` to this pick's own source, so the request has just one token to
  // watch. If `stop` has fired already, the callback runs at once and the request starts out
  // cancelled.
  const std::stop_callback abandon_on_stop(stop, [&] { abandon.request_stop(); });
  try {
    const HttpRequest request{.url = address_ + "/cayw?format=latex&command=cite"};
    return extract_citation_keys(accepted_text(send_locally(request, 5min, abandon.get_token())));
  } catch (const HttpError& error) {
    // Nothing tells an abandoned pick apart from an empty list, which is a pick that the user
    // ended in Zotero.
    if (error.failure == HttpFailure::Cancelled) return std::nullopt;
    if (error.failure != HttpFailure::TimedOut || error.in_body) throw request_failure(error);
    throw Error(
        "Zotero's citation picker stayed open for five minutes, so Orvu stopped waiting. "
        "Try again when you're ready.");
  }
}

void LocalZotero::cancel_pick() {
  supersede_pick();
}

std::stop_source LocalZotero::supersede_pick() {
  const std::lock_guard lock(mutex_);
  // Stops the previous pick and puts a fresh source in its place in one step under the lock, so
  // two overlapping picks can't both stay current. The returned copy shares its stop state with
  // `latest_pick_`, which is how a later call reaches the waiting request. A finished pick's
  // source may still be here, and stopping it has no effect.
  std::exchange(latest_pick_, {}).request_stop();
  return latest_pick_;
}

std::string LocalZotero::export_bibtex(const std::vector<std::string>& keys, bool biblatex,
                                       std::stop_token stop) const {
  check_citation_keys(keys);
  // The keys go in as a nested list: for a and b in BibTeX, `params` is [["a", "b"], "Better
  // BibTeX"].
  const Json call{{"id", 1},
                  {"jsonrpc", "2.0"},
                  {"method", "item.export"},
                  {"params", Json::array({keys, biblatex ? "Better BibLaTeX" : "Better BibTeX"})}};
  const HttpRequest request{
      "POST", address_ + "/json-rpc", {{"Content-Type", "application/json"}}, dump_json(call)};
  try {
    return exported_records(parse_json(accepted_text(send_locally(request, 20s, std::move(stop)))));
  } catch (const HttpError& error) {
    throw request_failure(error);
  } catch (const JsonError& error) {
    throw unexpected_answer(error.what());
  }
}

}  // namespace orvu
