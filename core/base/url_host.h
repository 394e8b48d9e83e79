#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvu {

/// The host parser of the URL Standard: the serialised host, or none when `text` is no host.
/// With `is_network_host` it is a domain or an IP address; without, an opaque name.
std::optional<std::string> parse_url_host(std::string_view text, bool is_network_host);

}  // namespace orvu
