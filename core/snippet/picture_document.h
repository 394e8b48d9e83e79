#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "snippet/records.h"

// A picture is built as a document of its own, with the user's preamble but without pages.

namespace orvu {

/// The class that `preamble` declares; "article" when it declares none.
std::string preamble_class(std::string_view preamble);

/// `preamble` with a picture's class, without page layout, and with `\orvureport`, through which
/// the picture writes its marks to the log. It ends in one line break.
std::string picture_preamble(std::string_view preamble, RenderAttempt attempt);

std::string picture_document(std::string_view picture_preamble, std::string_view body);

/// The line of that document on which the body starts, counted from 1.
uint64_t first_body_line(std::string_view picture_preamble);

std::vector<std::string> read_marks(std::string_view log);

}  // namespace orvu
