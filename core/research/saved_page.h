#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "research/page_meta.h"

namespace orvu {

/// The readable copy of a page as Markdown, of little more than 1 MiB at most; none when the page
/// has too little text. `date` is YYYY-MM-DD. The research window's reader relies on the layout.
std::optional<std::string> build_saved_page(const PageMeta& meta, std::string_view page_address,
                                            std::string_view date);

}  // namespace orvu
