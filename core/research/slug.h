#pragma once

#include <string>
#include <string_view>

namespace orvu {

/// `text` as a part of a file name: ASCII lower-case letters and digits with single hyphens between
/// them, at most `limit` long and cut between words where that keeps half of it. May be empty.
std::string slugify(std::string_view text, size_t limit);

}  // namespace orvu
