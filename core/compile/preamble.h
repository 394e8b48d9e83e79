#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"

namespace orvu {

inline constexpr std::string_view begin_document = "\\begin{document}";

/// The text before the first `\begin{document}` outside a comment, if there is one.
std::optional<std::string_view> split_preamble(std::string_view text);

/// A text that changes when the distribution's pdflatex or its own format does.
std::string pdflatex_fingerprint(const Path& bin);

/// 16 hexadecimal digits that change with `identity`, the preamble, the files it reads from
/// `folders`, and the styles and classes that lie in them.
std::string preamble_fingerprint(std::string_view identity, std::string_view preamble,
                                 const std::vector<Path>& folders);

}  // namespace orvu
