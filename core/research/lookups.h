#pragma once

#include <stop_token>
#include <string>
#include <string_view>

#include "io/service_addresses.h"

// Bibliographic records from the network. A lookup blocks for at most 20 seconds, keeps nothing,
// and throws `Error` with a sentence for the user.

namespace orvu {

bool is_doi(std::string_view text);
/// Whether `text` has the form of an arXiv identifier, without a version.
bool is_arxiv_id(std::string_view text);

/// The BibTeX record that the DOI resolver has for `doi`.
std::string fetch_doi_bibtex(const ServiceAddresses& services, std::string_view doi,
                             std::stop_token stop = {});

/// arXiv's Atom feed for the identifier `id`, unexamined: it may hold no entry, or one titled
/// "Error".
std::string query_arxiv(const ServiceAddresses& services, std::string_view id,
                        std::stop_token stop = {});

}  // namespace orvu
