#pragma once

#include <string>
#include <string_view>

namespace orvu {

/// The drawing as a PDF of one page, at one point a user unit, with text that can be selected.
/// No file that the drawing refers to is read. Throws `Error`.
std::string svg_to_pdf(std::string_view svg);

}  // namespace orvu
