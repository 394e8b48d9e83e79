#pragma once

#include <optional>
#include <string>
#include <string_view>

// Ways of writing bytes as ASCII.

namespace orvu {

/// Two lower-case digits a byte.
std::string hex_encode(std::string_view bytes);

std::string base64_encode(std::string_view bytes);
/// Nothing unless `text` is padded Base64 without white space.
std::optional<std::string> base64_decode(std::string_view text);

/// Escapes every byte but ASCII letters, digits and the characters of `kept`.
std::string percent_encode(std::string_view bytes, std::string_view kept = "-_.~");
/// Nothing when a "%" with two more characters after it is no escape.
std::optional<std::string> percent_decode(std::string_view text);
/// Leaves a "%" that is no escape as it stands.
std::string percent_decode_leniently(std::string_view text);

}  // namespace orvu
