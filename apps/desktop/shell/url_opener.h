#pragma once

#include <string>

namespace orvu {

/// Opens `url` in the user's browser, or throws. Pages may open https addresses, and over plain
/// http only the site of the spelling dictionaries' word lists.
void open_url(const std::string& url);

}  // namespace orvu
