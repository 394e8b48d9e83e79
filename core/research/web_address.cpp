/*
 * Parses trimmed text and insists on a web address with a non-empty host, so callers can use
 * `host` unchecked.
 */
#include "research/web_address.h"

#include "base/error.h"
#include "base/text.h"

namespace orvu {

Url parse_web_address(std::string_view text) {
  const auto address = Url::parse(trim(text));
  if (!address || !address->is_web() || !address->host || address->host->empty()) {
    throw Error("{} isn't a web address Orvu can open.", text);
  }
  return *address;
}

}  // namespace orvu
