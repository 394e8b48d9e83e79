#pragma once

#include <string_view>

#include "base/url.h"

namespace orvu {

/// An http or https address with a host, in its normal form. Throws `Error` naming `text` as it
/// was given otherwise.
Url parse_web_address(std::string_view text);

}  // namespace orvu
