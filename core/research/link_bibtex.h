#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "io/service_addresses.h"

// The BibTeX record behind a card's link, when it points at a DOI or an arXiv paper. Every failure,
// from an unusable link to a failed request, counts as no record.

namespace orvu {

/// Takes a link text and answers its record.
using LinkLookup = std::function<std::optional<std::string>(const std::string& link)>;

std::optional<std::string> fetch_bibtex_for_link(const ServiceAddresses& services,
                                                 std::string_view link, std::stop_token stop = {});

/// A lookup that asks about each link text once, and remembers no record like a record. One serves
/// one synchronisation.
LinkLookup remembering_link_lookup(ServiceAddresses services, std::stop_token stop = {});

/// The record for an arXiv paper from the metadata API's Atom feed; none when it has no paper.
std::optional<std::string> arxiv_record(std::string_view atom, std::string_view id);

/// Character references resolved, and white space collapsed.
std::string decode_xml_entities(std::string_view text);

}  // namespace orvu
