// Where the interface's pages live.
#pragma once

namespace orvu {

inline constexpr const char* page_scheme = "orvu";
inline constexpr const char* page_origin = "orvu://localhost";
inline constexpr const char* start_page = "orvu://localhost/index.html";

}  // namespace orvu
