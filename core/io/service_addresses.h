#pragma once

#include <cstdint>
#include <string>

namespace orvu {

/// Where the outside services are. The addresses are origins without a trailing slash.
struct ServiceAddresses {
  std::string doi_resolver = "https://doi.org";
  std::string arxiv_api = "https://export.arxiv.org";
  std::string zotero_api = "https://api.zotero.org";
  /// The Zotero program is only ever sought on this computer, so only its port can change.
  std::uint16_t zotero_local_port = 23119;

  /// The defaults, changed by `ORVU_DOI_URL`, `ORVU_ARXIV_URL`, `ORVU_ZOTERO_API_URL` and
  /// `ORVU_ZOTERO_LOCAL_PORT`.
  static ServiceAddresses from_environment();
};

/// The host name by which messages speak of the service at `address`.
std::string service_host(const std::string& address);

}  // namespace orvu
