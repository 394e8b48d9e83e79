#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvu {

/// A PNG file of 8-bit red, green, blue and alpha pixels, given row by row from the top
/// (`width` × 4 bytes a row, no padding). Favours speed over size: the fastest deflate and the
/// Sub filter on every row. Throws `Error` for an empty image or pixels of another length.
std::string encode_png(uint32_t width, uint32_t height, std::string_view rgba);

}  // namespace orvu
