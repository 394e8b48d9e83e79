/*
 * Registers the DOI and arXiv lookups. Each handler holds its own copy of the service addresses,
 * so the caller's object needn't outlive the registration.
 */
#include "commands/lookup_commands.h"

#include "research/lookups.h"

namespace orvu {

void add_lookup_commands(Commands& commands, const ServiceAddresses& services) {
  commands.async("lookup_doi", {"doi"}, [services](std::string doi, std::stop_token stop) {
    return fetch_doi_bibtex(services, doi, stop);
  });

  commands.async("lookup_arxiv", {"id"}, [services](std::string id, std::stop_token stop) {
    return query_arxiv(services, id, stop);
  });
}

}  // namespace orvu
