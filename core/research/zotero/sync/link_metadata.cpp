/*
 * Turns the URL of a link card into Zotero item fields when it points to arXiv or a DOI. The URL
 * is classified first, then the pass's lookup is asked for a BibTeX record, whose values become
 * plain text before an item type is picked and the fields are stored on the card. A step that
 * finds nothing ends the work, and the card is touched only once a type is known.
 */
#include "research/zotero/sync/link_metadata.h"

#include "base/encoding.h"
#include "base/text.h"
#include "base/url.h"
#include "base/utf8.h"
#include "research/zotero/bibtex_entry.h"
#include "research/zotero/latex_text.h"
#include "research/zotero/mapping/stored_fields.h"

namespace orvu::zotero {
namespace {

bool is_listed(const std::vector<std::string>& hosts, std::string_view host) {
  return std::ranges::find(hosts, host) != hosts.end();
}

/// The id without a version such as "v2", when the part before it looks like an identifier.
std::string without_version(std::string id) {
  const auto v = id.rfind('v');
  // Nothing follows the last "v". `all_of` is true for an empty range, so without this test an id
  // ending in "v" would lose it.
  if (v == std::string::npos || v + 1 >= id.size()) return id;
  const std::string_view digits = std::string_view(id).substr(v + 1);
  const std::string_view before = std::string_view(id).substr(0, v);
  // Only digits after the "v" make a version, and the dot or slash before it shows that an
  // identifier precedes: "2101.00001v2" becomes "2101.00001", while "v2" stays whole.
  if (std::ranges::all_of(digits, [](char c) { return is_ascii_digit(c); }) &&
      (contains(before, ".") || contains(before, "/"))) {
    id.resize(v);
  }
  return id;
}

LinkClass arxiv_class(std::string_view path) {
  if (path.size() <= 3 || (!path.starts_with("abs/") && !path.starts_with("pdf/"))) return {};
  std::string_view id = path.substr(4);
  // The suffix has to go before the version is looked for, which must end in digits:
  // "pdf/2101.00001v2.pdf" gives "2101.00001v2" here and "2101.00001" after the cut.
  if (path.size() > 7 && id.ends_with(".pdf")) id.remove_suffix(4);
  std::string cut = without_version(std::string(id));
  if (cut.empty()) return {};
  return ArxivLink{std::move(cut)};
}

std::optional<int> month_number(std::string_view text) {
  const std::string month = ascii_lower(trim(text));
  static constexpr std::array names = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
  // The first three letters decide, so "March" and "mar" both give 3. Other text falls through to
  // the numeric form, where "03" gives 3 and "13" gives nothing.
  if (count_code_points(month) >= 3) {
    const auto found = std::ranges::find(names, std::string_view(month).substr(0, 3));
    if (found != names.end()) return static_cast<int>(found - names.begin()) + 1;
  }
  std::string_view digits = month;
  consume_prefix(digits, "+");
  const auto number = parse_number<int>(digits);
  if (digits.empty() || !number || *number < 1 || *number > 12) return std::nullopt;
  return number;
}

std::optional<std::string> publication_date(const BibtexEntry& entry) {
  auto base = entry.field("year");
  if (!base) base = entry.field("date");
  if (!base) return std::nullopt;
  std::string date(*base);
  const auto month = entry.field("month");
  const auto number = month ? month_number(*month) : std::nullopt;
  // Only a bare four-character year takes the month: "2021" with "mar" becomes "2021-03". A longer
  // value such as "2021-03-05" already says more and stays as it is.
  if (date.size() == 4 && number) date += fmt::format("-{:02}", *number);
  return date;
}

std::optional<std::string> item_type_for(const LinkClass& link, const BibtexEntry& entry) {
  // The link outranks the record here, so an arXiv paper is a preprint even if its record is an
  // article. Conference types are tested before the "journal" field, which would otherwise claim a
  // conference paper that has one.
  if (std::holds_alternative<ArxivLink>(link)) return "preprint";
  if (entry.type == "inproceedings" || entry.type == "conference") return "conferencePaper";
  if (entry.type == "article" || entry.field("journal")) return "journalArticle";
  return std::nullopt;
}

/// The record with plain text for its values and no empty fields.
BibtexEntry plain_entry(BibtexEntry entry) {
  for (auto& [name, value] : entry.fields) value = latex_to_text(value);
  // Runs after the conversion, so a value that ends up empty goes too. An empty "year" then counts
  // as absent and `publication_date` falls back to "date".
  std::erase_if(entry.fields, [](const auto& field) { return field.second.empty(); });
  return entry;
}

}  // namespace

LinkClass classify_link(std::string_view text, const PublicationHosts& hosts) {
  const auto url = Url::parse(trim(text));
  if (!url || !url->host) return {};
  std::string_view host = *url->host;
  while (consume_prefix(host, "www.")) {
  }
  const std::string lower = ascii_lower(host);
  std::string_view path = url->path;
  while (consume_prefix(path, "/")) {
  }
  // Decoding comes before the tests below, so that a DOI written with "%2F" still shows its slash.
  // Decoded bytes need not be valid UTF-8, hence the lossy conversion.
  const std::string decoded = lossy_utf8(percent_decode_leniently(path));

  if (is_listed(hosts.doi, lower)) {
    if (decoded.size() >= 3 && decoded.starts_with("10.") && contains(decoded, "/")) {
      return DoiLink{};
    }
    return {};
  }
  if (is_listed(hosts.arxiv, lower)) return arxiv_class(decoded);
  return {};
}

void fetch_link_metadata(const SyncContext& context, Card& card) {
  if (!card.url || !context.options.metadata_lookup) return;
  const LinkClass link = classify_link(*card.url);
  // Returning here keeps ordinary web pages from causing a lookup.
  if (std::holds_alternative<std::monostate>(link)) return;
  const auto record = context.options.metadata_lookup(*card.url);
  if (!record) return;
  const auto parsed = parse_bibtex_entry(*record);
  if (!parsed) return;
  const BibtexEntry entry = plain_entry(*parsed);
  const auto type = item_type_for(link, entry);
  if (!type) return;

  Json fields = Json::object();
  fields["itemType"] = *type;
  Json creators = bibtex_creators(entry, "author", "author");
  // Authors and editors share one array, authors first.
  for (Json& editor : bibtex_creators(entry, "editor", "editor")) creators.push_back(editor);
  if (!creators.empty()) fields["creators"] = std::move(creators);
  put_string_field(fields, "date", publication_date(entry));
  put_string_field(fields, "DOI", entry.field("doi"));
  if (*type == "journalArticle") {
    put_string_field(fields, "publicationTitle", entry.field("journal"));
    put_string_field(fields, "volume", entry.field("volume"));
    put_string_field(fields, "issue", entry.field("number"));
    put_string_field(fields, "pages", entry.field("pages"));
    put_string_field(fields, "ISSN", entry.field("issn"));
  } else if (*type == "conferencePaper") {
    put_string_field(fields, "proceedingsTitle", entry.field("booktitle"));
    put_string_field(fields, "volume", entry.field("volume"));
    put_string_field(fields, "pages", entry.field("pages"));
    put_string_field(fields, "publisher", entry.field("publisher"));
  } else if (const auto* arxiv = std::get_if<ArxivLink>(&link)) {
    fields["repository"] = "arXiv";
    fields["archiveID"] = "arXiv:" + arxiv->id;
  }
  store_item_fields(card, std::move(fields));
  // A title that the card already has wins over the record's.
  if (!card.title) {
    if (const auto title = entry.field("title")) card.title = std::string(*title);
  }
}

}  // namespace orvu::zotero
