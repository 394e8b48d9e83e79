#pragma once

#include "research/layout.h"
#include "research/space.h"
#include "research/store_writer.h"

namespace orvu {

inline constexpr std::string_view layout_file_name = "layout.json";

/// The default layout when there is no file or a blank one. Throws `Error` for any other that
/// can't be used.
Layout read_layout(const ResearchSpace& space);

/// Replaces the layout file. One that doesn't parse, say for Git's conflict markers, holds places
/// that no board has shown: it is first copied to "layout.unreadable-<time>.json" beside it.
void write_layout(const ResearchSpace& space, const Layout& layout, const WriteNotice& notice);

}  // namespace orvu
