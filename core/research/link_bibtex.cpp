/*
 * Finds the BibTeX record for a link by sorting it by host: a DOI link goes to the resolver, an
 * arXiv link first to the resolver under arXiv's own DOI prefix and then to the metadata API. The
 * API's Atom answer is searched as plain text and built into a record here. Errors of the lookups
 * end as an empty optional, and the remembering lookup keeps those results as well as records.
 */
#include "research/link_bibtex.h"

#include <charconv>
#include <map>

#include "base/encoding.h"
#include "base/error.h"
#include "base/text.h"
#include "base/url.h"
#include "base/utf8.h"
#include "research/lookups.h"

namespace orvu {
namespace {

/// Another name of the DOI resolver, under which old links still reach it.
constexpr std::string_view doi_resolver_alias = "dx.doi.org";
constexpr std::string_view arxiv_site = "https://arxiv.org";
constexpr std::string_view arxiv_doi_prefix = "10.48550/arXiv.";
// Counted from the ampersand to the semicolon, so a name may have nine characters. The longest
// code point without padding, "#x10FFFF", has eight.
constexpr std::size_t max_reference_length = 10;

std::string_view without_www(std::string_view host) {
  while (consume_prefix(host, "www.")) {
  }
  return host;
}

/// The host as links are compared by it: no "www." and in lower case.
std::string link_host(std::string_view address) {
  const auto url = Url::parse(address);
  return url && url->host ? ascii_lower(without_www(*url->host)) : "";
}

/// The text between the first `opening` and the next `closing` after it.
std::optional<std::string_view> text_between(std::string_view text, std::string_view opening,
                                             std::string_view closing) {
  const auto start = text.find(opening);
  if (start == text.npos) return std::nullopt;
  const auto from = start + opening.size();
  const auto end = text.find(closing, from);
  if (end == text.npos) return std::nullopt;
  return text.substr(from, end - from);
}

/// The content of the first element `name`, whatever the attributes of its opening tag.
std::optional<std::string_view> element_text(std::string_view text, std::string_view name) {
  const auto start = text.find(fmt::format("<{}", name));
  if (start == text.npos) return std::nullopt;
  const auto open_end = text.find('>', start);
  const auto close = text.find(fmt::format("</{}>", name), start);
  // A closing tag found inside the opening one would make the length below wrap around.
  if (open_end == text.npos || close == text.npos || close < open_end) return std::nullopt;
  return text.substr(open_end + 1, close - open_end - 1);
}

std::optional<char32_t> numeric_reference(std::string_view digits, int base) {
  // `from_chars` accepts no plus sign, so one is taken off here: "+66" gives "B".
  consume_prefix(digits, "+");
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.begin(), digits.end(), value, base);
  // Surrogates and values above 0x10FFFF aren't characters and have no valid UTF-8 form. 1114112,
  // which is 0x110000, is the first one too large.
  const bool scalar = value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
  if (error != std::errc() || end != digits.end() || !scalar) return std::nullopt;
  return static_cast<char32_t>(value);
}

std::optional<std::string> reference_text(std::string_view name) {
  static const std::map<std::string_view, std::string_view> named = {
      {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}};
  if (const auto found = named.find(name); found != named.end()) return std::string(found->second);
  std::optional<char32_t> character;
  // Must be tried before the plain "#". A capital "#X41" gets to the decimal branch, fails at its
  // "X" and stays unresolved.
  if (consume_prefix(name, "#x")) {
    character = numeric_reference(name, 16);
  } else if (consume_prefix(name, "#")) {
    character = numeric_reference(name, 10);
  }
  if (!character) return std::nullopt;
  std::string text;
  append_utf8(text, *character);
  return text;
}

/// arXiv's texts are TeX in part, so what is escaped already, and formulas, stay as they are.
std::string escape_bibtex_text(std::string_view text) {
  std::string escaped;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\\' && at + 1 < text.size()) {
      // Copies the backslash with the character after it, so an existing `\%` doesn't become
      // `\\%`. The increment skips the second of the two.
      escaped += text.substr(at++, 2);
    } else if (const auto end = text.find('$', at + 1); c == '$' && end != text.npos) {
      // Copies a formula such as `$x_1$` up to its closing dollar, underscore included. A dollar
      // without a partner is copied below like a plain character.
      escaped += text.substr(at, end - at + 1);
      at = end;
    } else {
      if (is_one_of(std::string_view(&c, 1), {"#", "%", "&", "_"})) escaped += '\\';
      escaped += c;
    }
  }
  return escaped;
}

/// The identifier in the path of an arXiv link, without its version.
std::optional<std::string> arxiv_id_of_path(std::string_view path) {
  // For example, "pdf/2301.00001v2.pdf" loses its prefix, then ".pdf", then "v2", and gives
  // "2301.00001". The suffix has to go before the version, which is recognised only at the end.
  if (!consume_prefix(path, "abs/") && !consume_prefix(path, "pdf/")) return std::nullopt;
  consume_suffix(path, ".pdf");
  while (consume_suffix(path, "/")) {
  }
  const auto v = path.rfind('v');
  // Only a "v" between digits starts a version. In "solv-int/9901001" the last "v" follows a
  // letter, so nothing is cut.
  if (v != path.npos && v > 0 && v + 1 < path.size() && is_ascii_digit(path[v - 1]) &&
      std::ranges::all_of(path.substr(v + 1), [](char c) { return is_ascii_digit(c); })) {
    path = path.substr(0, v);
  }
  if (!is_arxiv_id(path)) return std::nullopt;
  return std::string(path);
}

template <class Lookup>
std::optional<std::string> unless_failing(Lookup lookup) {
  // Catches `Error` alone; exceptions of other types still reach the caller.
  try {
    return lookup();
  } catch (const Error&) {
    // The synchronisation goes on without the record; why there is none tells it nothing.
    return std::nullopt;
  }
}

std::optional<std::string> arxiv_bibtex(const ServiceAddresses& services, const std::string& id,
                                        std::stop_token stop) {
  const std::string doi = std::string(arxiv_doi_prefix) + id;
  // The registered record is preferred. The second request is made only when this one gives
  // nothing.
  if (auto record = unless_failing([&] { return fetch_doi_bibtex(services, doi, stop); })) {
    return record;
  }
  const auto atom = unless_failing([&] { return query_arxiv(services, id, stop); });
  return atom ? arxiv_record(*atom, id) : std::nullopt;
}

}  // namespace

std::string decode_xml_entities(std::string_view text) {
  std::string decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto end = text[at] == '&' ? text.find(';', at) : text.npos;
    if (end != text.npos && end - at <= max_reference_length) {
      if (const auto character = reference_text(text.substr(at + 1, end - at - 1))) {
        decoded += *character;
        // Goes on after the semicolon, so resolved text isn't read again: "&amp;lt;" gives "&lt;"
        // and not "<".
        at = end;
        continue;
      }
    }
    // An ampersand that starts no known reference is kept as it is, and the text after it is
    // scanned as usual.
    decoded += text[at];
  }
  // Collapsed last, so that white space written as a reference, such as "&#10;", is covered too.
  return collapse_whitespace(decoded);
}

std::optional<std::string> arxiv_record(std::string_view atom, std::string_view id) {
  const auto entry = text_between(atom, "<entry>", "</entry>");
  if (!entry) return std::nullopt;
  const std::string title = decode_xml_entities(element_text(*entry, "title").value_or(""));
  // An entry with the title "Error" is how the API reports a problem, so it counts as no paper.
  if (title.empty() || ascii_lower(title) == "error") return std::nullopt;

  std::vector<std::string> authors;
  for (auto at = entry->find("<author>"); at != entry->npos; at = entry->find("<author>", at + 1)) {
    if (const auto name = text_between(entry->substr(at), "<name>", "</name>")) {
      authors.push_back(escape_bibtex_text(decode_xml_entities(*name)));
    }
  }
  const std::string_view published =
      text_between(*entry, "<published>", "</published>").value_or("");
  // "2023-01-03T18:00:00Z" gives 2023, while a text like "soon" gives no year and the field is
  // left out.
  const bool has_year =
      published.size() >= 4 &&
      std::ranges::all_of(published.substr(0, 4), [](char c) { return is_ascii_digit(c); });
  const auto category_at = entry->find("<arxiv:primary_category");
  const auto category = category_at == entry->npos
                            ? std::nullopt
                            : text_between(entry->substr(category_at), "term=\"", "\"");

  const std::pair<const char*, std::string> fields[] = {
      {"author", join(authors, " and ")},
      {"title", "{" + escape_bibtex_text(title) + "}"},
      {"year", has_year ? std::string(published.substr(0, 4)) : ""},
      {"eprint", std::string(id)},
      {"archiveprefix", "arXiv"},
      {"primaryclass", std::string(category.value_or(""))},
      {"doi", decode_xml_entities(element_text(*entry, "arxiv:doi").value_or(""))},
      {"url", fmt::format("{}/abs/{}", arxiv_site, id)},
  };
  std::vector<std::string> lines;
  for (const auto& [name, value] : fields) {
    // In the format string, doubled braces print one brace, so the value stands between a literal
    // pair.
    if (!value.empty()) lines.push_back(fmt::format("  {} = {{{}}},", name, value));
  }
  return fmt::format("@misc{{arxiv,\n{}\n}}", join(lines, "\n"));
}

std::optional<std::string> fetch_bibtex_for_link(const ServiceAddresses& services,
                                                 std::string_view link, std::stop_token stop) {
  const auto url = Url::parse(trim(link));
  if (!url || !url->host) return std::nullopt;
  const std::string host = ascii_lower(without_www(*url->host));
  std::string_view path = url->path;
  while (consume_prefix(path, "/")) {
  }
  // Cut at the first "&" before decoding, so tracking parameters fall away but an encoded "%26"
  // stays part of the identifier. "10.1000%2Fa+b&utm_source=x" gives "10.1000/a+b".
  const std::string path_text =
      lossy_utf8(percent_decode_leniently(path.substr(0, path.find('&'))));

  // The configured resolver is compared as well as the alias, so links to another address set in
  // `services` are recognised.
  if (host == link_host(services.doi_resolver) || host == doi_resolver_alias) {
    // Tested here so that other pages of the resolver, such as "/about", cost no request.
    if (!is_doi(path_text)) return std::nullopt;
    return unless_failing([&] { return fetch_doi_bibtex(services, path_text, stop); });
  }
  if (host == link_host(std::string(arxiv_site)) || host == link_host(services.arxiv_api)) {
    const auto id = arxiv_id_of_path(path_text);
    return id ? arxiv_bibtex(services, *id, std::move(stop)) : std::nullopt;
  }
  return std::nullopt;
}

LinkLookup remembering_link_lookup(ServiceAddresses services, std::stop_token stop) {
  // Shared by the copies that `std::function` makes of the lambda. It has no lock, so calls must
  // not overlap.
  auto memo = std::make_shared<std::map<std::string, std::optional<std::string>>>();
  return [memo, services = std::move(services), stop](const std::string& link) {
    // The key is the text exactly as given; the same link with a space after it is fetched again.
    if (const auto known = memo->find(link); known != memo->end()) return known->second;
    return memo->emplace(link, fetch_bibtex_for_link(services, link, stop)).first->second;
  };
}

}  // namespace orvu
