#pragma once

#include <string>
#include <string_view>

namespace orvu {

/// `value` as it stands, or as a JSON string where a YAML reader would take it for something else.
std::string quote_yaml_scalar(std::string_view value);

/// The value of a plain, single-quoted or double-quoted scalar. A broken one only loses its quotes.
std::string unquote_yaml_scalar(std::string_view text);

}  // namespace orvu
