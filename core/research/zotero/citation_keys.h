#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvu {

/// The keys of the citation commands in `latex`, each once, in the order in which they appear.
std::vector<std::string> extract_citation_keys(std::string_view latex);

/// Throws `Error` unless there are keys and all of them could stand in a citation command.
void check_citation_keys(const std::vector<std::string>& keys);

}  // namespace orvu
