#pragma once

#include <string>
#include <string_view>

namespace orvu {

/// The legacy character sets that Orvu meets in web pages and in the names of ZIP entries.
enum class Charset { Windows1252, Cp437 };

/// `bytes` as UTF-8. Each byte is one character in these sets, so nothing is lost or refused.
std::string decode_charset(std::string_view bytes, Charset charset);

}  // namespace orvu
