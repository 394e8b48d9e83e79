#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "research/zotero/sync/context.h"

// Publication details for a new link card that names an arXiv paper or a DOI, so that its item
// becomes a preprint or an article rather than a web page.

namespace orvu::zotero {

struct ArxivLink {
  std::string id;
  bool operator==(const ArxivLink&) const = default;
};
struct DoiLink {
  bool operator==(const DoiLink&) const = default;
};
using LinkClass = std::variant<std::monostate, ArxivLink, DoiLink>;

/// The host names that the two kinds of link have. Compared without leading "www." labels.
struct PublicationHosts {
  std::vector<std::string> doi = {"doi.org", "dx.doi.org"};
  std::vector<std::string> arxiv = {"arxiv.org", "export.arxiv.org"};
};

LinkClass classify_link(std::string_view url, const PublicationHosts& hosts = {});

/// Gives the card the item fields of its link's record, and the record's title if it has none.
/// Leaves it as it is when the link names no publication or the lookup finds nothing usable.
void fetch_link_metadata(const SyncContext& context, Card& card);

}  // namespace orvu::zotero
