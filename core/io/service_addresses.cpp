/*
 * Starts from the built-in service addresses and lets environment variables replace them one by
 * one. A variable that isn't set leaves its default alone.
 */
#include "io/service_addresses.h"

#include "base/text.h"
#include "base/url.h"
#include "platform/environment.h"

namespace orvu {
namespace {

void override_address(std::string& address, const char* variable) {
  // The slashes are cut off whichever value won, so that a path can be appended directly.
  address = environment_variable(variable).value_or(address);
  while (address.ends_with('/')) address.pop_back();
}

}  // namespace

ServiceAddresses ServiceAddresses::from_environment() {
  ServiceAddresses addresses;
  override_address(addresses.doi_resolver, "ORVU_DOI_URL");
  override_address(addresses.arxiv_api, "ORVU_ARXIV_URL");
  override_address(addresses.zotero_api, "ORVU_ZOTERO_API_URL");
  if (const auto port = environment_variable("ORVU_ZOTERO_LOCAL_PORT")) {
    // A port that can't be parsed as a 16-bit number leaves the default in place.
    addresses.zotero_local_port =
        parse_number<std::uint16_t>(*port).value_or(addresses.zotero_local_port);
  }
  return addresses;
}

std::string service_host(const std::string& address) {
  // Text that isn't a URL, or has no host, is answered whole, so a message still has something to
  // name.
  const auto url = Url::parse(address);
  return url && url->host ? *url->host : address;
}

}  // namespace orvu
