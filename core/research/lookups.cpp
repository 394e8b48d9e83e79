/*
 * Asks the DOI resolver for BibTeX and the arXiv API for a feed. Both functions check the
 * identifier before sending, go through one helper with a time limit and a size limit, and then
 * judge the status. Failures of the connection and unwanted answers alike leave as `Error` with a
 * sentence meant for the user.
 */
#include "research/lookups.h"

#include <algorithm>

#include "base/encoding.h"
#include "base/text.h"
#include "io/http.h"

namespace orvu {
namespace {

constexpr std::size_t max_doi_bytes = 299;
constexpr std::size_t max_arxiv_id_bytes = 39;
constexpr std::size_t max_answer_bytes = 2 * 1024 * 1024;
// Left as they are when a DOI is put into a path. The slash has to be among them, so that
// "10.1000/x" keeps its form.
constexpr std::string_view doi_path_characters = "()-./:;_~";

// Gives a clause without a capital or full stop, since `describe_lookup_error` puts it in the
// middle of a sentence.
std::string failure_reason(std::string_view service, const HttpError& error) {
  if (error.timed_out()) return "the connection timed out";
  if (error.failure == HttpFailure::HostNotFound)
    return fmt::format("{} couldn't be reached", service);
  if (error.failure == HttpFailure::SchemeRefused) {
    return fmt::format("{} sent Orvu on to an address that isn't on the web", service);
  }
  if (error.failure == HttpFailure::TooManyRedirects) return "too many redirects";
  if (error.failure == HttpFailure::TooLarge) {
    return fmt::format("{} sent a larger answer than a record can be", service);
  }
  // The client's own words, such as of a certificate that isn't trusted, are no help here.
  return fmt::format("the connection to {} failed", service);
}

/// The answer of `service`, whose body is read only for status 200, and is then valid text.
HttpResponse look_up(std::string_view service, const HttpRequest& request, std::stop_token stop) {
  try {
    // A new client for each lookup, so the time limit and the stop token apply to this request
    // alone.
    HttpClient client({.time_limit = std::chrono::seconds(20), .max_redirects = 8},
                      std::move(stop));
    return client.send_for_text(request, max_answer_bytes);
  } catch (const HttpError& error) {
    // Turns `HttpError` into the `Error` that callers such as the link lookup catch.
    throw Error(describe_lookup_error(service, error));
  }
}

Error unexpected_status(std::string_view service, int status) {
  return Error("{} answered with status {}. Try again in a moment.", service, status);
}

}  // namespace

std::string percent_encode_doi_char(std::string_view character) {
  return percent_encode(character, doi_path_characters);
}

std::string describe_lookup_error(std::string_view name, const HttpError& error) {
  return fmt::format("Orvu couldn't look this up: {}. Check your connection and try again.",
                     failure_reason(name, error));
}

bool is_arxiv_id(std::string_view id) {
  // The set has no "&", "?", "#" or "%", which lets `query_arxiv` put an id into its address
  // without encoding it. Old ids such as "math/0309136" need the slash.
  return !id.empty() && id.size() <= max_arxiv_id_bytes && std::ranges::all_of(id, [](char c) {
    return is_ascii_alphanumeric(c) || c == '-' || c == '.' || c == '/';
  });
}

bool is_doi(std::string_view text) {
  // The limit counts bytes, so a DOI with characters outside ASCII reaches it sooner.
  return text.starts_with("10.") && contains(text, "/") && text.size() <= max_doi_bytes &&
         !has_whitespace_or_control(text);
}

std::string fetch_doi_bibtex(const ServiceAddresses& services, std::string_view doi,
                             std::stop_token stop) {
  if (!is_doi(doi)) {
    throw Error("{} doesn't look like a DOI. A DOI starts with 10. and contains a slash.", doi);
  }
  const std::string resolver = service_host(services.doi_resolver);
  const HttpRequest request{
      .url = services.doi_resolver + '/' + percent_encode(doi, doi_path_characters),
      .headers = {{"Accept", "application/x-bibtex; charset=utf-8"}}};
  const HttpResponse answer = look_up(resolver, request, std::move(stop));
  // These two statuses have a cause that trying again won't cure, so they get their own words
  // before the general message.
  if (answer.status == 404) throw Error("No record was found for the DOI {}.", doi);
  if (answer.status == 406) {
    throw Error("The publisher of {} doesn't offer a BibTeX entry. Add the reference by hand.",
                doi);
  }
  if (answer.status != 200) throw unexpected_status(resolver, answer.status);
  // Status 200 alone doesn't prove a record, as a web page can come with it too. White space
  // before the "@" is accepted and stays in the result.
  if (!trim_start(answer.body).starts_with('@')) {
    throw Error("{} didn't return a BibTeX entry for {}.", resolver, doi);
  }
  return answer.body;
}

std::string query_arxiv(const ServiceAddresses& services, std::string_view id,
                        std::stop_token stop) {
  if (!is_arxiv_id(id))
    throw Error("{} doesn't look like an arXiv id, for example 2301.01234.", id);
  const auto url = fmt::format("{}/api/query?id_list={}&max_results=1", services.arxiv_api, id);
  const HttpResponse answer = look_up("arXiv", {.url = url}, std::move(stop));
  if (answer.status != 200) throw unexpected_status("arXiv", answer.status);
  // Returned without a look inside: a feed that holds no paper is left for `arxiv_record` to
  // recognise.
  return answer.body;
}

}  // namespace orvu
